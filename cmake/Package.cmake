# Builds the installer and the portable zip from the built programs:
#   cmake -DPACKAGE_DIR=... -DVERSION=... -DUPGRADE_CODE=... -DSOURCE_DIR=... -DPROGRAMS="a.exe;b.exe"
#         -DMSI=... -DZIP=... [-DWIXL=/usr/bin/wixl] -P cmake/Package.cmake
# PROGRAMS also names the help page, shipped beside the programs.
# The shipped files are gathered in PACKAGE_DIR first: wixl takes only names
# relative to the folder it runs in.
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})
file(COPY ${PROGRAMS} DESTINATION ${PACKAGE_DIR})
# Named .txt so that Windows opens it with a click.
configure_file(${SOURCE_DIR}/LICENSE ${PACKAGE_DIR}/LICENSE.txt COPYONLY)
configure_file(${SOURCE_DIR}/README.md ${PACKAGE_DIR}/README.md COPYONLY)
configure_file(${SOURCE_DIR}/res/images/veltrane.ico ${PACKAGE_DIR}/veltrane.ico COPYONLY)

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip
                        Veltrane.exe veltrane-cli.exe VeltraneHelp.html README.md LICENSE.txt
                WORKING_DIRECTORY ${PACKAGE_DIR} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "the portable zip could not be made")
endif()

if(WIXL)
  file(REMOVE ${MSI})
  execute_process(COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE} -o ${MSI} ${SOURCE_DIR}/installer/Veltrane.wxs
                  WORKING_DIRECTORY ${PACKAGE_DIR} RESULT_VARIABLE built)
  if(NOT built EQUAL 0 OR NOT EXISTS ${MSI})
    message(FATAL_ERROR "wixl could not build the installer")
  endif()
endif()
