// Resource ids of Veltrane.exe, grouped by the window that uses them.
#pragma once

// Pictures (IDB_, IDR_): the id is the 100 % picture; the same picture at 125,
// 150 and 200 % is the id plus 1, 2 and 3 steps (CDpiScale::PictureId, whose
// kPictureIdStep is this step).
#define PICTURE_SCALE_STEP 10000

// Application
#define IDI_VELTRANE 128
#define IDB_SPLASH 239
#define IDR_SCAN_GIF 470
#define IDR_DONE_GIF 471

// Main window (template 110)
#define IDD_MAIN 110
#define IDB_SKIN 180
#define IDC_NAV_HOME 1001
#define IDC_NAV_RESCUE 1002
#define IDC_NAV_SETTINGS 1003
#define IDC_HELP_BUTTON 1025
#define IDC_UPDATE_BUTTON 1120
#define IDC_CLOSE_BUTTON 1117
#define IDC_MINIMIZE_BUTTON 1118
#define IDC_MAXIMIZE_BUTTON 1119
#define IDC_PAGE_FRAME 130
#define IDB_CLOSE 187
#define IDB_CLOSE_HOVER 188
#define IDB_MINIMIZE 192
#define IDB_MINIMIZE_HOVER 191
#define IDB_MAXIMIZE 193
#define IDB_MAXIMIZE_HOVER 194
#define IDB_RESTORE 195
#define IDB_RESTORE_HOVER 196
#define IDB_UPDATE 359
#define IDB_UPDATE_HOVER 360
#define IDB_HELP 361
#define IDB_HELP_HOVER 362
#define IDB_NAV_HOME 496
#define IDB_NAV_HOME_HOVER 497
#define IDB_NAV_RESCUE 498
#define IDB_NAV_RESCUE_HOVER 499
#define IDB_NAV_SETTINGS 500
#define IDB_NAV_SETTINGS_HOVER 501

// Controls shared by several pages
#define IDC_PAGE_TITLE 1173
#define IDC_STATUS_TEXT 1030
#define IDC_TOTAL_CAPTION 1031
#define IDC_TOTAL_COUNT 1075
#define IDC_PAGE_BUTTON 1001
#define IDC_PAGE_RULE 1244
#define IDB_SMALL_BUTTON 365
#define IDB_SMALL_BUTTON_HOVER 366

// Rescue page (template 111)
#define IDD_RESCUE 111
#define IDC_BACKUP_LIST 1013
#define IDC_REMOVE_BUTTON 1002
#define IDC_BACKUP_EMPTY 1182
#define IDC_BACKUP_DETAILS 1193
#define IDC_RESTORE_PROGRESS 1194

// Home page (template 112)
#define IDD_HOME 112
#define IDB_HOME_SCAN 206
#define IDB_HOME_SCAN_HOVER 207
#define IDB_HOME_BANNER 503
#define IDB_HOME_PANEL 504
#define IDC_HOME_BANNER 1250
#define IDC_HOME_PANEL 1251

// Settings page (template 114)
#define IDD_SETTINGS 114
#define IDC_RUN_AT_STARTUP 1108
#define IDC_AUTO_REPAIR 1008
#define IDC_WEEKLY_SCAN 1181
#define IDC_IGNORED_LIST 1216
#define IDC_IGNORED_REMOVE 1217
#define IDC_SETTINGS_VERSION 1218
#define IDC_SETTINGS_ABOUT 1219

// Scan page (template 115) and results page (template 116)
#define IDD_SCAN 115
#define IDD_SCAN_RESULT 116
#define IDC_GROUP1_CAPTION 1167
#define IDC_GROUP2_CAPTION 1168
#define IDC_GROUP3_CAPTION 1169
#define IDC_GROUP1_TEXT 1170
#define IDC_GROUP2_TEXT 1171
#define IDC_GROUP3_TEXT 1172
#define IDC_GROUP1_COUNT 1062
#define IDC_GROUP2_COUNT 1063
#define IDC_GROUP3_COUNT 1064
#define IDC_GROUP1_INDICATOR 476
#define IDC_GROUP2_INDICATOR 477
#define IDC_GROUP3_INDICATOR 478
#define IDB_FIX_NOW 602
#define IDB_FIX_NOW_HOVER 603
#define IDC_REVIEW_BUTTON 1214

// Review page (template 119): the findings one by one, with their boxes
#define IDD_REVIEW 119
#define IDC_REVIEW_LIST 1210
#define IDC_REVIEW_SELECT_ALL 1211
#define IDC_REVIEW_SELECT_NONE 1212
#define IDC_REVIEW_IGNORE 1213
#define IDC_REVIEW_COUNT 1215
#define IDC_REVIEW_DETAILS 1241
#define IDC_REVIEW_OPEN_EDITOR 1242
#define IDC_REVIEW_SAVE_REPORT 1243

// Fixing page (template 117) and fix-completed page (template 118)
#define IDD_FIX 117
#define IDD_FIX_RESULT 118
#define IDC_LAST_SCAN_TEXT 1174
#define IDC_SCAN_AGAIN 1180
#define IDC_FIX_PROGRESS 1190
#define IDC_FIX_PROGRESS_TEXT 1191
#define IDC_UNDO_REPAIR 1192

// About box (template 120)
#define IDD_ABOUT 120
#define IDR_THIRD_PARTY_NOTICES 121
#define IDC_ABOUT_NAME 1260
#define IDC_ABOUT_VERSION 1261
#define IDC_ABOUT_LICENCE 1262
#define IDC_ABOUT_NOTICES_LABEL 1263
#define IDC_ABOUT_NOTICES 1264
