# Builds the installer and the portable zip from the built programs:
#   cmake -DPACKAGE_DIR=... -DVERSION=... -DUPGRADE_CODE=... -DSOURCE_DIR=... -DPROGRAMS="a.exe;b.exe"
#         -DMSI=... -DZIP=... [-DWIXL=/usr/bin/wixl] [-DOSSLSIGNCODE=/usr/bin/osslsigncode] -P cmake/Package.cmake
# PROGRAMS also names the help page, shipped beside the programs.
# The shipped files are gathered in PACKAGE_DIR first: wixl takes only names
# relative to the folder it runs in.
#
# Signing: with VELTRANE_SIGN_PFX (a PKCS#12 file holding the certificate and
# its key) and VELTRANE_SIGN_PASSWORD in the environment, both programs (the
# copies shipped, before the zip and the MSI are made) and then the MSI get an
# Authenticode signature, timestamped by the RFC 3161 server that
# VELTRANE_SIGN_TIMESTAMP names (a release build must name one: the signature
# then outlives the certificate). The password goes to osslsigncode on its
# standard input, never on a command line. The output says whether it signed.
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR} ${PACKAGE_DIR}/en-US)
file(COPY ${PROGRAMS} DESTINATION ${PACKAGE_DIR})
# Named .txt so that Windows opens it with a click.
configure_file(${SOURCE_DIR}/LICENSE ${PACKAGE_DIR}/LICENSE.txt COPYONLY)
configure_file(${SOURCE_DIR}/res/ThirdPartyNotices.txt ${PACKAGE_DIR}/ThirdPartyNotices.txt COPYONLY)
configure_file(${SOURCE_DIR}/docs/UserGuide.txt ${PACKAGE_DIR}/UserGuide.txt COPYONLY)
configure_file(${SOURCE_DIR}/installer/policy/Veltrane.admx ${PACKAGE_DIR}/Veltrane.admx COPYONLY)
configure_file(${SOURCE_DIR}/installer/policy/en-US/Veltrane.adml ${PACKAGE_DIR}/en-US/Veltrane.adml COPYONLY)
configure_file(${SOURCE_DIR}/res/images/veltrane.ico ${PACKAGE_DIR}/veltrane.ico COPYONLY)

set(sign_pfx "$ENV{VELTRANE_SIGN_PFX}")
set(timestamp "$ENV{VELTRANE_SIGN_TIMESTAMP}")
if(sign_pfx)
  if(NOT EXISTS "${sign_pfx}")
    message(FATAL_ERROR "VELTRANE_SIGN_PFX names no file: ${sign_pfx}")
  endif()
  if(NOT OSSLSIGNCODE)
    find_program(OSSLSIGNCODE osslsigncode)
  endif()
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "a certificate is given but osslsigncode is missing (tools/setup.sh installs it)")
  endif()
endif()

# sign(FILE): signs FILE in place when a certificate is given.
function(sign file)
  if(NOT sign_pfx)
    return()
  endif()
  set(options -pkcs12 "${sign_pfx}" -readpass - -h sha256 -n Veltrane)
  if(timestamp)
    list(APPEND options -ts "${timestamp}")
  endif()
  # The password from the environment on standard input (sh keeps it off
  # every command line); osslsigncode writes a new file.
  execute_process(COMMAND sh -c "printf '%s' \"$VELTRANE_SIGN_PASSWORD\" | \"$0\" sign \"$@\"" "${OSSLSIGNCODE}"
                          ${options} -in "${file}" -out "${file}.signed"
                  RESULT_VARIABLE signed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT signed EQUAL 0)
    file(REMOVE "${file}.signed")
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${said}")
  endif()
  file(RENAME "${file}.signed" "${file}")
endfunction()

foreach(program Veltrane.exe veltrane-cli.exe)
  sign(${PACKAGE_DIR}/${program})
endforeach()

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip
                        Veltrane.exe veltrane-cli.exe VeltraneHelp.html UserGuide.txt LICENSE.txt ThirdPartyNotices.txt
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
  # The install folder's access list (Windows Installer 5, the package's
  # InstallerVersion): wixl writes no Permission or PermissionEx, so the row is
  # added here. Owner Administrators, full access for SYSTEM and the
  # Administrators, read and run for Users, protected from what the parent
  # folder grants (a drive's root lets users write); the files inherit it.
  find_program(MSIBUILD msibuild REQUIRED)
  set(lock_sddl "O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)")
  execute_process(COMMAND ${MSIBUILD} ${MSI}
    -q "CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)"
    -q "INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) VALUES ('LockInstallDir', 'INSTALLDIR', 'CreateFolder', '${lock_sddl}')"
    RESULT_VARIABLE locked)
  if(NOT locked EQUAL 0)
    message(FATAL_ERROR "msibuild could not add the install folder's access list")
  endif()
  sign(${MSI})
endif()

if(sign_pfx AND timestamp)
  message(STATUS "Signed Veltrane.exe, veltrane-cli.exe and the installer, timestamped by ${timestamp}")
elseif(sign_pfx)
  message(STATUS "Signed Veltrane.exe, veltrane-cli.exe and the installer WITHOUT a timestamp "
                 "(VELTRANE_SIGN_TIMESTAMP names no server): the signatures end with the certificate")
else()
  message(STATUS "Not signed: no certificate given (VELTRANE_SIGN_PFX and VELTRANE_SIGN_PASSWORD)")
endif()
