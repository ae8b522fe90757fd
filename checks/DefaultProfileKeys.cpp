/*
 * Answers whether a key path belongs to the default user profile of Windows, the one new users'
 * profiles are made from. The reference set comes from the machine where possible: ProfileList
 * gives the folder, the hive file and its logs are copied to a scratch folder, the copy is loaded
 * and walked, and the folder is removed. If that reading fails, the built-in list takes its place.
 * The set lives in variables of this file that no lock guards, so one thread at a time may use it.
 * The first question fills it, and SetHiveFileLoader makes the next question fill it again.
 */
#include "checks/DefaultProfileKeys.h"

#include <unordered_set>
#include <vector>

#include "base/OwnedHandle.h"

namespace {

// The built-in list: every key of a real Windows 10 default profile
// (NTUSER.DAT of the default user, from a public forensic sample, MIT
// licensed; a browser's own keys left out), and the keys a fresh profile was
// seen to get at its first logon (RunOnce, Winlogon, FileExts).
const wchar_t* const kBuiltInKeys[] = {
    L"AppEvents",
    L"AppEvents\\EventLabels",
    L"AppEvents\\EventLabels\\.Default",
    L"AppEvents\\EventLabels\\ActivatingDocument",
    L"AppEvents\\EventLabels\\AppGPFault",
    L"AppEvents\\EventLabels\\BlockedPopup",
    L"AppEvents\\EventLabels\\CCSelect",
    L"AppEvents\\EventLabels\\ChangeTheme",
    L"AppEvents\\EventLabels\\Close",
    L"AppEvents\\EventLabels\\CriticalBatteryAlarm",
    L"AppEvents\\EventLabels\\DeviceConnect",
    L"AppEvents\\EventLabels\\DeviceDisconnect",
    L"AppEvents\\EventLabels\\DeviceFail",
    L"AppEvents\\EventLabels\\DisNumbersSound",
    L"AppEvents\\EventLabels\\EmptyRecycleBin",
    L"AppEvents\\EventLabels\\FaxBeep",
    L"AppEvents\\EventLabels\\FeedDiscovered",
    L"AppEvents\\EventLabels\\HubOffSound",
    L"AppEvents\\EventLabels\\HubOnSound",
    L"AppEvents\\EventLabels\\HubSleepSound",
    L"AppEvents\\EventLabels\\LowBatteryAlarm",
    L"AppEvents\\EventLabels\\MailBeep",
    L"AppEvents\\EventLabels\\Maximize",
    L"AppEvents\\EventLabels\\MenuCommand",
    L"AppEvents\\EventLabels\\MenuPopup",
    L"AppEvents\\EventLabels\\MessageNudge",
    L"AppEvents\\EventLabels\\Minimize",
    L"AppEvents\\EventLabels\\MisrecoSound",
    L"AppEvents\\EventLabels\\MoveMenuItem",
    L"AppEvents\\EventLabels\\Navigating",
    L"AppEvents\\EventLabels\\Notification.Default",
    L"AppEvents\\EventLabels\\Notification.IM",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm10",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm2",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm3",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm4",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm5",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm6",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm7",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm8",
    L"AppEvents\\EventLabels\\Notification.Looping.Alarm9",
    L"AppEvents\\EventLabels\\Notification.Looping.Call",
    L"AppEvents\\EventLabels\\Notification.Looping.Call10",
    L"AppEvents\\EventLabels\\Notification.Looping.Call2",
    L"AppEvents\\EventLabels\\Notification.Looping.Call3",
    L"AppEvents\\EventLabels\\Notification.Looping.Call4",
    L"AppEvents\\EventLabels\\Notification.Looping.Call5",
    L"AppEvents\\EventLabels\\Notification.Looping.Call6",
    L"AppEvents\\EventLabels\\Notification.Looping.Call7",
    L"AppEvents\\EventLabels\\Notification.Looping.Call8",
    L"AppEvents\\EventLabels\\Notification.Looping.Call9",
    L"AppEvents\\EventLabels\\Notification.Mail",
    L"AppEvents\\EventLabels\\Notification.Proximity",
    L"AppEvents\\EventLabels\\Notification.Reminder",
    L"AppEvents\\EventLabels\\Notification.SMS",
    L"AppEvents\\EventLabels\\Open",
    L"AppEvents\\EventLabels\\PanelSound",
    L"AppEvents\\EventLabels\\PrintComplete",
    L"AppEvents\\EventLabels\\ProximityConnection",
    L"AppEvents\\EventLabels\\RestoreDown",
    L"AppEvents\\EventLabels\\RestoreUp",
    L"AppEvents\\EventLabels\\SecurityBand",
    L"AppEvents\\EventLabels\\ShowBand",
    L"AppEvents\\EventLabels\\SystemAsterisk",
    L"AppEvents\\EventLabels\\SystemExclamation",
    L"AppEvents\\EventLabels\\SystemExit",
    L"AppEvents\\EventLabels\\SystemHand",
    L"AppEvents\\EventLabels\\SystemNotification",
    L"AppEvents\\EventLabels\\SystemQuestion",
    L"AppEvents\\EventLabels\\WindowsLogoff",
    L"AppEvents\\EventLabels\\WindowsLogon",
    L"AppEvents\\EventLabels\\WindowsUAC",
    L"AppEvents\\EventLabels\\WindowsUnlock",
    L"AppEvents\\Schemes",
    L"AppEvents\\Schemes\\Apps",
    L"AppEvents\\Schemes\\Apps\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\AppGPFault",
    L"AppEvents\\Schemes\\Apps\\.Default\\AppGPFault\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\AppGPFault\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\CCSelect",
    L"AppEvents\\Schemes\\Apps\\.Default\\ChangeTheme",
    L"AppEvents\\Schemes\\Apps\\.Default\\ChangeTheme\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\ChangeTheme\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Close",
    L"AppEvents\\Schemes\\Apps\\.Default\\Close\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Close\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\CriticalBatteryAlarm",
    L"AppEvents\\Schemes\\Apps\\.Default\\CriticalBatteryAlarm\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\CriticalBatteryAlarm\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceConnect",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceConnect\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceConnect\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceDisconnect",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceDisconnect\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceDisconnect\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceFail",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceFail\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\DeviceFail\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\FaxBeep",
    L"AppEvents\\Schemes\\Apps\\.Default\\FaxBeep\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\FaxBeep\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\LowBatteryAlarm",
    L"AppEvents\\Schemes\\Apps\\.Default\\LowBatteryAlarm\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\LowBatteryAlarm\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\MailBeep",
    L"AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Maximize",
    L"AppEvents\\Schemes\\Apps\\.Default\\Maximize\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Maximize\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuCommand",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuCommand\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuCommand\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuPopup",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuPopup\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\MenuPopup\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\MessageNudge",
    L"AppEvents\\Schemes\\Apps\\.Default\\MessageNudge\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\MessageNudge\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Minimize",
    L"AppEvents\\Schemes\\Apps\\.Default\\Minimize\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Minimize\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Default\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Default\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.IM",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.IM\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.IM\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm10",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm10\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm10\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm2",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm2\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm2\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm3",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm3\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm3\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm4",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm4\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm4\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm5",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm5\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm5\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm6",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm6\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm6\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm7",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm7\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm7\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm8",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm8\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm8\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm9",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm9\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm9\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call10",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call10\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call10\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call2",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call2\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call2\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call3",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call3\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call3\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call4",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call4\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call4\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call5",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call5\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call5\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call6",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call6\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call6\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call7",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call7\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call7\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call8",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call8\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call8\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call9",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call9\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call9\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Call\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Mail",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Mail\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Mail\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Proximity",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Proximity\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Proximity\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Reminder",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Reminder\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Reminder\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.SMS",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.SMS\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Notification.SMS\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\Open",
    L"AppEvents\\Schemes\\Apps\\.Default\\Open\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\Open\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\PrintComplete",
    L"AppEvents\\Schemes\\Apps\\.Default\\PrintComplete\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\PrintComplete\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\ProximityConnection",
    L"AppEvents\\Schemes\\Apps\\.Default\\ProximityConnection\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\ProximityConnection\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreDown",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreDown\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreDown\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreUp",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreUp\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\RestoreUp\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\ShowBand",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemAsterisk",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemAsterisk\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemAsterisk\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExclamation",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExclamation\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExclamation\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExit",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExit\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemExit\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemHand",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemHand\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemHand\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemNotification",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemNotification\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemNotification\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemQuestion",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemQuestion\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\SystemQuestion\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogoff",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogoff\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogoff\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsLogon\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUAC",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUAC\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUAC\\.Default",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUnlock",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUnlock\\.Current",
    L"AppEvents\\Schemes\\Apps\\.Default\\WindowsUnlock\\.Default",
    L"AppEvents\\Schemes\\Apps\\Explorer",
    L"AppEvents\\Schemes\\Apps\\Explorer\\ActivatingDocument",
    L"AppEvents\\Schemes\\Apps\\Explorer\\BlockedPopup",
    L"AppEvents\\Schemes\\Apps\\Explorer\\BlockedPopup\\.current",
    L"AppEvents\\Schemes\\Apps\\Explorer\\BlockedPopup\\.default",
    L"AppEvents\\Schemes\\Apps\\Explorer\\EmptyRecycleBin",
    L"AppEvents\\Schemes\\Apps\\Explorer\\EmptyRecycleBin\\.Current",
    L"AppEvents\\Schemes\\Apps\\Explorer\\EmptyRecycleBin\\.Default",
    L"AppEvents\\Schemes\\Apps\\Explorer\\FeedDiscovered",
    L"AppEvents\\Schemes\\Apps\\Explorer\\FeedDiscovered\\.current",
    L"AppEvents\\Schemes\\Apps\\Explorer\\FeedDiscovered\\.default",
    L"AppEvents\\Schemes\\Apps\\Explorer\\MoveMenuItem",
    L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating",
    L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Current",
    L"AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.Default",
    L"AppEvents\\Schemes\\Apps\\Explorer\\SecurityBand",
    L"AppEvents\\Schemes\\Apps\\Explorer\\SecurityBand\\.current",
    L"AppEvents\\Schemes\\Apps\\Explorer\\SecurityBand\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\DisNumbersSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\DisNumbersSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\DisNumbersSound\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOffSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOffSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOffSound\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOnSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOnSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubOnSound\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubSleepSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubSleepSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\HubSleepSound\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\MisrecoSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\MisrecoSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\MisrecoSound\\.default",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\PanelSound",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\PanelSound\\.current",
    L"AppEvents\\Schemes\\Apps\\sapisvr\\PanelSound\\.default",
    L"AppEvents\\Schemes\\Names",
    L"AppEvents\\Schemes\\Names\\.Default",
    L"AppEvents\\Schemes\\Names\\.None",
    L"Console",
    L"Console\\%SystemRoot%_System32_WindowsPowerShell_v1.0_powershell.exe",
    L"Console\\%SystemRoot%_SysWOW64_WindowsPowerShell_v1.0_powershell.exe",
    L"Control Panel",
    L"Control Panel\\Accessibility",
    L"Control Panel\\Accessibility\\AudioDescription",
    L"Control Panel\\Accessibility\\Blind Access",
    L"Control Panel\\Accessibility\\HighContrast",
    L"Control Panel\\Accessibility\\Keyboard Preference",
    L"Control Panel\\Accessibility\\Keyboard Response",
    L"Control Panel\\Accessibility\\MouseKeys",
    L"Control Panel\\Accessibility\\On",
    L"Control Panel\\Accessibility\\ShowSounds",
    L"Control Panel\\Accessibility\\SlateLaunch",
    L"Control Panel\\Accessibility\\SoundSentry",
    L"Control Panel\\Accessibility\\StickyKeys",
    L"Control Panel\\Accessibility\\TimeOut",
    L"Control Panel\\Accessibility\\ToggleKeys",
    L"Control Panel\\Appearance",
    L"Control Panel\\Appearance\\New Schemes",
    L"Control Panel\\Appearance\\Schemes",
    L"Control Panel\\Colors",
    L"Control Panel\\Cursors",
    L"Control Panel\\Desktop",
    L"Control Panel\\Desktop\\Colors",
    L"Control Panel\\Desktop\\WindowMetrics",
    L"Control Panel\\Input Method",
    L"Control Panel\\Input Method\\Hot Keys",
    L"Control Panel\\Input Method\\Hot Keys\\00000010",
    L"Control Panel\\Input Method\\Hot Keys\\00000011",
    L"Control Panel\\Input Method\\Hot Keys\\00000012",
    L"Control Panel\\Input Method\\Hot Keys\\00000070",
    L"Control Panel\\Input Method\\Hot Keys\\00000071",
    L"Control Panel\\Input Method\\Hot Keys\\00000072",
    L"Control Panel\\Input Method\\Hot Keys\\00000104",
    L"Control Panel\\Input Method\\Hot Keys\\00000200",
    L"Control Panel\\Input Method\\Hot Keys\\00000201",
    L"Control Panel\\Input Method\\Hot Keys\\00000202",
    L"Control Panel\\Input Method\\Hot Keys\\00000203",
    L"Control Panel\\International",
    L"Control Panel\\International\\Geo",
    L"Control Panel\\International\\User Profile",
    L"Control Panel\\International\\User Profile System Backup",
    L"Control Panel\\International\\User Profile System Backup\\en-US",
    L"Control Panel\\International\\User Profile\\en-US",
    L"Control Panel\\Keyboard",
    L"Control Panel\\Mouse",
    L"Control Panel\\PowerCfg",
    L"Control Panel\\PowerCfg\\GlobalPowerPolicy",
    L"Control Panel\\PowerCfg\\PowerPolicies",
    L"Control Panel\\PowerCfg\\PowerPolicies\\0",
    L"Control Panel\\PowerCfg\\PowerPolicies\\1",
    L"Control Panel\\PowerCfg\\PowerPolicies\\2",
    L"Control Panel\\PowerCfg\\PowerPolicies\\3",
    L"Control Panel\\PowerCfg\\PowerPolicies\\4",
    L"Control Panel\\PowerCfg\\PowerPolicies\\5",
    L"Control Panel\\Quick Actions",
    L"Control Panel\\Quick Actions\\Pinned",
    L"Control Panel\\Sound",
    L"Environment",
    L"EUDC",
    L"EUDC\\932",
    L"EUDC\\936",
    L"EUDC\\949",
    L"EUDC\\950",
    L"Keyboard Layout",
    L"Keyboard Layout\\Preload",
    L"Keyboard Layout\\Substitutes",
    L"Keyboard Layout\\Toggle",
    L"Network",
    L"SOFTWARE",
    L"SOFTWARE\\Microsoft",
    L"SOFTWARE\\Microsoft\\Accessibility",
    L"SOFTWARE\\Microsoft\\Assistance",
    L"SOFTWARE\\Microsoft\\Assistance\\Client",
    L"SOFTWARE\\Microsoft\\Assistance\\Client\\1.0",
    L"SOFTWARE\\Microsoft\\Assistance\\Client\\1.0\\Settings",
    L"SOFTWARE\\Microsoft\\Avalon.Graphics",
    L"SOFTWARE\\Microsoft\\CommsAPHost",
    L"SOFTWARE\\Microsoft\\CommsAPHost\\Test",
    L"SOFTWARE\\Microsoft\\CTF",
    L"SOFTWARE\\Microsoft\\CTF\\Assemblies",
    L"SOFTWARE\\Microsoft\\CTF\\Assemblies\\0x00000409",
    L"SOFTWARE\\Microsoft\\CTF\\Assemblies\\0x00000409\\{34745C63-B2F0-4784-8B67-5E12C8701A31}",
    L"SOFTWARE\\Microsoft\\CTF\\DirectSwitchHotkeys",
    L"SOFTWARE\\Microsoft\\CTF\\HiddenDummyLayouts",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder\\AssemblyItem",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder\\AssemblyItem\\0x00000409",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder\\AssemblyItem\\0x00000409\\{34745C63-B2F0-4784-8B67-5E12C8701A31}",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder\\AssemblyItem\\0x00000409\\{34745C63-B2F0-4784-8B67-5E12C8701A31}\\00000000",
    L"SOFTWARE\\Microsoft\\CTF\\SortOrder\\Language",
    L"SOFTWARE\\Microsoft\\CTF\\TIP",
    L"SOFTWARE\\Microsoft\\Fax",
    L"SOFTWARE\\Microsoft\\Fax\\FaxOptions",
    L"SOFTWARE\\Microsoft\\Fax\\fxsclnt",
    L"SOFTWARE\\Microsoft\\Fax\\fxsclnt\\Archive",
    L"SOFTWARE\\Microsoft\\Fax\\fxsclnt\\Confirm",
    L"SOFTWARE\\Microsoft\\Fax\\Setup",
    L"SOFTWARE\\Microsoft\\Fax\\UserInfo",
    L"SOFTWARE\\Microsoft\\GameBarApi",
    L"SOFTWARE\\Microsoft\\IME",
    L"SOFTWARE\\Microsoft\\Input",
    L"SOFTWARE\\Microsoft\\InputMethod",
    L"SOFTWARE\\Microsoft\\InputPersonalization",
    L"SOFTWARE\\Microsoft\\InputPersonalization\\TrainedDataStore",
    L"SOFTWARE\\Microsoft\\Input\\TIPC",
    L"SOFTWARE\\Microsoft\\Input\\TSF",
    L"SOFTWARE\\Microsoft\\Input\\TSF\\Tsf3Override",
    L"SOFTWARE\\Microsoft\\Internet Connection Wizard",
    L"SOFTWARE\\Microsoft\\Internet Explorer",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Document Windows",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\International",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Main",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\New Windows",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Security",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Services",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Settings",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\TypedURLs",
    L"SOFTWARE\\Microsoft\\Internet Explorer\\URLSearchHooks",
    L"SOFTWARE\\Microsoft\\MobilePC",
    L"SOFTWARE\\Microsoft\\MobilePC\\AdaptableSettings",
    L"SOFTWARE\\Microsoft\\Multimedia",
    L"SOFTWARE\\Microsoft\\Multimedia\\Audio",
    L"SOFTWARE\\Microsoft\\Multimedia\\Audio\\DefaultEndpoint",
    L"SOFTWARE\\Microsoft\\Narrator",
    L"SOFTWARE\\Microsoft\\Narrator\\NoRoam",
    L"SOFTWARE\\Microsoft\\OneDrive",
    L"SOFTWARE\\Microsoft\\Osk",
    L"SOFTWARE\\Microsoft\\PeerNet",
    L"SOFTWARE\\Microsoft\\PeerNet\\Event_Config",
    L"SOFTWARE\\Microsoft\\Personalization",
    L"SOFTWARE\\Microsoft\\Personalization\\Settings",
    L"SOFTWARE\\Microsoft\\Phone",
    L"SOFTWARE\\Microsoft\\Phone\\ShellUI",
    L"SOFTWARE\\Microsoft\\Remote Assistance",
    L"SOFTWARE\\Microsoft\\ScreenMagnifier",
    L"SOFTWARE\\Microsoft\\Sensors",
    L"SOFTWARE\\Microsoft\\Speech",
    L"SOFTWARE\\Microsoft\\Speech\\Preferences",
    L"SOFTWARE\\Microsoft\\Speech\\Preferences\\AppCompatDisableDictation",
    L"SOFTWARE\\Microsoft\\Speech\\Preferences\\AppCompatDisableMSAA",
    L"SOFTWARE\\Microsoft\\TabletTip",
    L"SOFTWARE\\Microsoft\\TabletTip\\1.7",
    L"SOFTWARE\\Microsoft\\UEV",
    L"SOFTWARE\\Microsoft\\UEV\\Agent",
    L"SOFTWARE\\Microsoft\\WAB",
    L"SOFTWARE\\Microsoft\\WAB\\WAB4",
    L"SOFTWARE\\Microsoft\\WAB\\WAB4\\Wab File Name",
    L"SOFTWARE\\Microsoft\\WcmSvc",
    L"SOFTWARE\\Microsoft\\WcmSvc\\Tethering",
    L"SOFTWARE\\Microsoft\\WcmSvc\\Tethering\\Roaming",
    L"SOFTWARE\\Microsoft\\wfs",
    L"SOFTWARE\\Microsoft\\wfs\\DraftsView",
    L"SOFTWARE\\Microsoft\\wfs\\InboxView",
    L"SOFTWARE\\Microsoft\\wfs\\IncomingView",
    L"SOFTWARE\\Microsoft\\wfs\\OutboxView",
    L"SOFTWARE\\Microsoft\\wfs\\SentItemsView",
    L"SOFTWARE\\Microsoft\\Windows",
    L"SOFTWARE\\Microsoft\\Windows NT",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\EFS",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ICM",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\MsiCorruptedFileRecovery",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\MsiCorruptedFileRecovery\\RepairedProducts",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\TileDataModel",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\TileDataModel\\Migration",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\Pen",
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
    L"SOFTWARE\\Microsoft\\Windows\\AssignedAccessConfiguration",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppHost",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ClickNote",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ClickNote\\UserCustomization",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ClickNote\\UserCustomization\\DoubleClickBelowLock",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ClickNote\\UserCustomization\\LongPressBelowLock",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ClickNote\\UserCustomization\\SingleClickBelowLock",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\CloudStore",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-310091",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-310092",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-338380",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-338381",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-338387",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Renderers\\SubscribedContent-338388",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\Subscriptions",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\EventHandlersDefaultSelection",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\UserChosenExecuteHandlers",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}"
    L"\\DefaultIcon",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SearchPlatform",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SearchPlatform\\Preferences",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\FileHistory",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\FileHistory\\RestoreUI",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Holographic",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Holographic\\StageManagement",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ime",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ime\\IMTC70",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ime\\IMTC70\\FuzzyScheme",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\Cache",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Http Filters",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Http Filters\\RPA",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P\\History",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Passport",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Lock Screen",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Mobility",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PenWorkspace",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PenWorkspace\\Notes",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PrecisionTouchPad",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PrecisionTouchPad\\Status",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Privacy",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast."
    L"CloudExperienceHostLauncher",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast."
    L"CloudExperienceHostLauncherCustom",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast."
    L"DisplaySettings",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast.FodHelper",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast."
    L"MobilityExperience",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast.Suggested",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PushNotifications\\Applications\\Windows.SystemToast.WindowsTip",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RADAR",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Bubbles",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Bubbles\\Screen 1",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Bubbles\\Screen 2",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Mystify",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Mystify\\Screen 1",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Mystify\\Screen 2",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Ribbons",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Ribbons\\Screen 1",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\Ribbons\\Screen 2",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\ssText3d",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\ssText3d\\Screen 1",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Screensavers\\ssText3d\\Screen 2",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SettingSync",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SettingSync\\Groups",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SettingSync\\Groups\\AppSync",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SmartGlass",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\HandoffPriorities",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\HandoffPriorities\\MediaModes",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ThemeManager",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WinTrust",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers",
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WinTrust\\Trust Providers\\Software Publishing",
    L"SOFTWARE\\Microsoft\\Windows\\DWM",
    L"SOFTWARE\\Microsoft\\Windows\\TabletPC",
    L"SOFTWARE\\Microsoft\\Windows\\TabletPC\\Snipping Tool",
    L"SOFTWARE\\Microsoft\\Windows\\TabletPC\\TabSetup",
    L"SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting",
    L"SOFTWARE\\Microsoft\\Windows\\Windows Error Reporting\\Hangs",
    L"SOFTWARE\\Microsoft\\Wisp",
    L"SOFTWARE\\Microsoft\\Wisp\\MultiTouch",
    L"SOFTWARE\\Microsoft\\Wisp\\Pen",
    L"SOFTWARE\\Microsoft\\Wisp\\Pen\\SysEventParameters",
    L"SOFTWARE\\Microsoft\\Wisp\\Pen\\SysEventParameters\\CustomFlickCommands",
    L"SOFTWARE\\Microsoft\\Wisp\\Pen\\SysEventParameters\\FlickCommands",
    L"SOFTWARE\\Microsoft\\Wisp\\Touch",
    L"SOFTWARE\\Policies",
    L"SOFTWARE\\Policies\\Microsoft",
    L"SOFTWARE\\Policies\\Microsoft\\Windows",
    L"SOFTWARE\\Policies\\Microsoft\\Windows\\CurrentVersion",
    L"SOFTWARE\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
    L"SOFTWARE\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0",
    L"SOFTWARE\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\5.0\\Cache",
    L"SOFTWARE\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Cache",
    L"SOFTWARE\\Policies\\Power",
    L"SOFTWARE\\Policies\\Power\\PowerSettings",
    L"System",
    L"System\\CurrentControlSet",
    L"System\\CurrentControlSet\\Control",
    L"System\\CurrentControlSet\\Control\\Network",
    L"System\\CurrentControlSet\\Control\\Network\\NetworkLocationWizard",
};

// Lies below HKEY_LOCAL_MACHINE. DefaultHiveFile reads its "Default" value, which names the folder
// of the default profile.
const wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
// Ends the walk in CollectKeyPaths, so that a damaged or enormous hive cannot take up memory and
// time without bound. Reaching it is not a failure: the paths gathered so far are kept and used.
const size_t kMostKeys = 200000;  // a default profile has a few thousand

// The loader in use unless SetHiveFileLoader names another. RegLoadAppKeyW loads a hive file
// privately for the process, without the backup and restore privileges that RegLoadKeyW asks for,
// and the hive does not show up below HKEY_USERS. The handle returned in root is the way into it,
// and the hive is unloaded when the last handle to it closes.
LONG LoadAppHive(const wchar_t* file, HKEY* root) {
    // KEY_READ is enough because the walk changes nothing. REG_PROCESS_APPKEY keeps the same file
    // from being loaded a second time while it is loaded here; the file is a scratch copy, so this
    // does not get in the way of other users of the profile.
    return RegLoadAppKeyW(file, root, KEY_READ, REG_PROCESS_APPKEY, 0);
}

// ReadMachineProfile loads the hive through this pointer. It is not null at any time: it starts as
// LoadAppHive, and SetHiveFileLoader puts that back when it is given null, so the call needs no
// test.
HiveFileLoader hiveLoader = LoadAppHive;

// Folds the case of a path, since the registry pays no regard to case in key names. The text is
// taken by value and changed in that copy, so the caller's string keeps its spelling.
std::wstring Upper(std::wstring text) {
    // CharUpperBuffW converts in place by length, so the result is as long as the input and the
    // backslashes stay where they are. Empty text has nothing to convert and is returned as it
    // came.
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// A set of key paths relative to the root of a hive, with no leading backslash. Case is folded
// both when a path is added and when one is asked for, so "Software\Microsoft" finds an entry
// added as "SOFTWARE\Microsoft".
class KeySet {
public:
    void Clear() { paths.clear(); }
    // A path added twice, or in two spellings that differ in case, is held once. Size therefore
    // counts distinct paths, and that is the figure CollectKeyPaths holds against kMostKeys.
    void Add(const std::wstring& path) { paths.insert(Upper(path)); }
    // Whole paths are compared. A parent in the set says nothing about its subkeys: with just
    // "Console" added, "Console\Other" is not found.
    bool Contains(const std::wstring& path) const { return paths.count(Upper(path)) != 0; }
    size_t Size() const { return paths.size(); }

private:
    // Holds upper-case paths. A path put in without going through Upper would not be found by
    // Contains unless it happened to be in upper case already.
    std::unordered_set<std::wstring> paths;
};

// The paths that questions are answered from: those of the machine's profile or those of the
// built-in list, not a mixture. ReadDefaultProfileKeys empties it before filling it from either.
KeySet keySet;
// False until the first reading and again after SetHiveFileLoader. IsDefaultProfileKey and
// DefaultProfileKeyCount test it and do the reading themselves when it is false.
bool loaded = false;
// Tells which source filled keySet. SetHiveFileLoader resets loaded but not this flag, so it
// counts only together with loaded, as DefaultProfileReadFromMachine asks it.
bool fromMachine = false;

// The default profile's hive file, from ProfileList's "Default" folder
// ("%SystemDrive%\Users\Default").
std::wstring DefaultHiveFile() {
    // Zeroed because text in the registry may be stored without its terminating NUL; the zeros
    // behind the data then end the string.
    wchar_t folder[MAX_PATH * 2] = {};
    // In bytes, and one character short of the buffer. With MAX_PATH at 260 the buffer has 520
    // characters, or 1040 bytes, and the query may fill 1038 of them, so the last character stays
    // NUL whatever the data holds.
    DWORD size = sizeof folder - sizeof(wchar_t);
    DWORD type = 0;
    OwnedKey key;
    // This and the later failures return an empty path, which ReadMachineProfile takes to mean
    // that there is no machine profile to read.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileListKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return L"";
    // Data longer than the size given does not come back cut off: the call fails with
    // ERROR_MORE_DATA, and the next line turns that into the empty path.
    const LONG status = RegQueryValueExW(key.Get(), L"Default", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
    // The type is checked because the bytes are about to be read as characters. An empty string is
    // refused as well, since it would leave file.back() below with no character to look at.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !folder[0]) return L"";
    wchar_t expanded[MAX_PATH * 2];
    // Plain REG_SZ text goes through here too, and text without a variable comes out unchanged.
    // "%SystemDrive%\Users\Default" becomes "C:\Users\Default" where the system drive is C:.
    const DWORD length = ExpandEnvironmentStringsW(folder, expanded, MAX_PATH * 2);
    // The result counts the terminating NUL. When the buffer is too small it is the size that
    // would be needed, so a figure above 520 means that expanded does not hold the whole path; 0
    // means that the call failed.
    if (length == 0 || length > MAX_PATH * 2) return L"";
    std::wstring file = expanded;
    // Adds the separator just where it is lacking: "C:\Users\Default" gets one, while "D:\"
    // already ends in it.
    if (file.back() != L'\\') file += L'\\';
    // NTUSER.DAT is the file in which Windows keeps a profile's HKEY_CURRENT_USER hive. Whether it
    // exists is not tested here; ReadMachineProfile does that.
    return file + L"NTUSER.DAT";
}

// A new, empty folder below the temporary folder.
std::wstring MakeScratchFolder() {
    // Room for the longest path that GetTempPathW returns and its NUL.
    wchar_t temp[MAX_PATH + 1], name[MAX_PATH + 1];
    // With 0 as the number, GetTempFileNameW looks for an unused name itself and creates an empty
    // file to hold it. The name starts with the given prefix.
    if (!GetTempPathW(MAX_PATH + 1, temp) || !GetTempFileNameW(temp, L"vdp", 0, name)) return L"";
    // The name is now taken by that empty file, and a folder cannot be created while the file is
    // there.
    DeleteFileW(name);
    // CreateDirectoryW fails if something else has taken the name since the file was deleted. A
    // path returned from here is therefore a folder that this call created, not one that was
    // already there with contents of its own; otherwise the result is empty.
    return CreateDirectoryW(name, nullptr) ? std::wstring(name) : std::wstring();
}

// Deletes the files in the folder and then the folder. It does not go down into subfolders: one
// found there stays, and the folder then stays too, because it is not empty. Failures are not
// reported, as a leftover folder has no bearing on the keys already collected.
void RemoveScratchFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    // Searches for whatever is there instead of naming the copied files, because loading a hive
    // can create further files next to it.
    const OwnedFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (search) {
        do {
            // Leaves out directories, among them the "." and ".." entries that the search returns
            // as well.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((folder + L'\\' + found.cFileName).c_str());
        } while (FindNextFileW(search.Get(), &found));
    }
    // Works on an empty folder, so it has to come after the files. Windows marks the folder for
    // deletion and drops it when the last handle to it closes, the search handle above included.
    RemoveDirectoryW(folder.c_str());
}

// Every key path below root into keys; false when root could not be read.
bool CollectKeyPaths(HKEY root, KeySet& keys) {
    // One open key on the way from the root down to the key being listed. The levels form a stack
    // in a vector instead of recursive calls, so deeply nested keys use heap memory and not the
    // thread's stack.
    struct Level {
        // The handle the registry calls use. For a subkey it is the one that owned holds and
        // closes; for the root it is the caller's.
        HKEY key;
        OwnedKey owned;  // empty for root, which the caller closes
        // The path below the root, with no leading backslash. It is empty for the root, which
        // itself is not entered in the set.
        std::wstring path;
        // The index of the subkey to ask for next. Because it is kept with its level, listing a
        // parent goes on where it left off once a child's subtree is done.
        DWORD next;
    };
    // The number of keys directly below the root. Asking for it shows whether the root can be read
    // at all, and the figure decides the result at the end.
    DWORD rootKeys = 0;
    if (RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &rootKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    std::vector<Level> levels;
    // The root's OwnedKey is left empty, so popping this level does not close a handle that
    // belongs to the caller.
    levels.push_back({root, OwnedKey(), L"", 0});
    // A registry key name has at most 255 characters, so this holds a name with its NUL and need
    // not grow during the walk.
    std::vector<wchar_t> name(256);
    // Goes depth first until no level is left or the limit is reached. In the second case levels
    // are still on the stack, and their OwnedKey members release the handles when the vector is
    // destroyed.
    while (!levels.empty() && keys.Size() < kMostKeys) {
        // Refers to an element of the vector, so it holds only until the push_back below, which
        // may move the elements.
        Level& level = levels.back();
        // Set again on each round: RegEnumKeyExW takes the buffer's size in characters here and
        // replaces it with the length of the name, so the last name's length would otherwise be
        // taken for the buffer's size.
        DWORD length = static_cast<DWORD>(name.size());
        const LONG status =
            RegEnumKeyExW(level.key, level.next, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {  // the end, or an error: this key is done
            // Back to the parent, whose index already points past this key. An error here cuts
            // short the listing of this one key; its siblings and the rest of the hive are still
            // walked.
            levels.pop_back();
            continue;
        }
        // Must come before the push_back, after which level may no longer refer to anything.
        // Without it the same subkey would be returned again and again.
        ++level.next;
        const std::wstring child(name.data(), length);
        // Keys directly below the root get their bare name, deeper ones the parent's path in
        // front: "Console" first, then "Console\" and the subkey's name. This is the form in which
        // kBuiltInKeys and the callers' questions give paths.
        const std::wstring path = level.path.empty() ? child : level.path + L'\\' + child;
        // Added before the key is opened, so a key that refuses to be opened still counts as part
        // of the profile, and only what lies below it is left out.
        keys.Add(path);
        OwnedKey childKey;
        // REG_OPTION_OPEN_LINK opens a symbolic link key itself and not the key it points to. The
        // walk thus stays inside this hive and cannot run in circles through a link.
        if (RegOpenKeyExW(level.key, child.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, childKey.Receive()) ==
            ERROR_SUCCESS) {
            // Read while childKey still owns the handle; the move in the next line hands it over
            // to the new level.
            const HKEY opened = childKey.Get();
            // The new level starts at index 0 and is on top of the stack, so the next round lists
            // the child's own subkeys before the remaining ones of its parent.
            levels.push_back({opened, std::move(childKey), path, 0});  // `level` is not used past this point
        }
    }
    // A hive without a single key below its root counts as not read, and the built-in list is
    // used; otherwise no key at all would pass for a default one. Errors further down do not
    // change this result.
    return rootKeys > 0;
}

// The machine's default profile into keys; false when it could not be read.
bool ReadMachineProfile(KeySet& keys) {
    const std::wstring hive = DefaultHiveFile();
    // Leaves before a scratch folder exists, so there is nothing to remove. The attributes also
    // cannot be had when access to the file's folder is denied, and that ends in the built-in list
    // as well.
    if (hive.empty() || GetFileAttributesW(hive.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    const std::wstring folder = MakeScratchFolder();
    // From here on the folder exists and has to be removed, which is why the steps below share a
    // single way out instead of returning early.
    if (folder.empty()) return false;
    // A copy: the original stays closed, and what loading writes (logs) goes to the copy.
    const std::wstring copy = folder + L"\\NTUSER.DAT";
    // Stays false when the copy or the load fails, so both cases pass through RemoveScratchFolder
    // and report failure.
    bool read = false;
    // Without the hive file there is nothing to load. The copying of the logs below is not
    // checked, since a profile may lack one or both of them and its hive can still be loaded.
    if (CopyFileW(hive.c_str(), copy.c_str(), FALSE)) {
        // The logs hold changes not yet written to the hive file.
        for (const wchar_t* log : {L".LOG1", L".LOG2"}) CopyFileW((hive + log).c_str(), (copy + log).c_str(), FALSE);
        // Declared inside this block so that it closes before RemoveScratchFolder runs. While the
        // hive is loaded its files are in use, and they and the folder could not be deleted.
        OwnedKey root;  // the last handle: closing it unloads the hive
        // The handle is tested along with the status because the loader can be replaced: one that
        // reports success without giving a key is treated like a failed load.
        if (hiveLoader(copy.c_str(), root.Receive()) == ERROR_SUCCESS && root) read = CollectKeyPaths(root.Get(), keys);
    }
    // Runs after success and failure alike. The paths are in keys by now, so nothing of the copy
    // is needed any more.
    RemoveScratchFolder(folder);
    return read;
}

}  // namespace

// Fills the set anew, even if it was filled before, and returns true when the machine's own
// profile was read. False is not an error for the caller: the set then holds the built-in list and
// can be asked in the same way.
bool ReadDefaultProfileKeys() {
    // ReadMachineProfile adds to the set it is given, so paths from an earlier reading have to go
    // first.
    keySet.Clear();
    fromMachine = ReadMachineProfile(keySet);
    if (!fromMachine) {
        // Drops whatever the failed reading may have added, so that the built-in list stands
        // alone.
        keySet.Clear();
        // Goes through Add like the machine's paths, so the mixed spelling in the list, ".Current"
        // beside ".current", makes no difference to a question.
        for (const wchar_t* key : kBuiltInKeys) keySet.Add(key);
    }
    // Set after a failed machine reading too. The copying and loading is then not tried again at
    // each question, but on the next direct call or after SetHiveFileLoader.
    loaded = true;
    return fromMachine;
}

// The path starts below the user's root key, with neither the root's name nor a leading backslash:
// "Control Panel\Desktop" is found, "HKEY_CURRENT_USER\Control Panel\Desktop" is not. Case does
// not matter.
bool IsDefaultProfileKey(const std::wstring& pathInHive) {
    // The first question therefore takes as long as copying, loading and walking the hive; later
    // ones are a lookup in the set.
    if (!loaded) ReadDefaultProfileKeys();
    return keySet.Contains(pathInHive);
}

// Counts distinct paths and does the reading first if none has been done. For a machine profile
// the figure is at most kMostKeys, because the walk ends there.
size_t DefaultProfileKeyCount() {
    if (!loaded) ReadDefaultProfileKeys();
    return keySet.Size();
}

// Does not start a reading, unlike the two functions above. Before the first one, and between
// SetHiveFileLoader and the next, the answer is false; to learn the source, ask after a question
// or after ReadDefaultProfileKeys.
bool DefaultProfileReadFromMachine() { return loaded && fromMachine; }

// Replaces the function that loads the copied hive file; null brings back LoadAppHive. Finding and
// copying the file stay the same, so a replacement is called only when the default profile's hive
// was found and copied.
void SetHiveFileLoader(HiveFileLoader loader) {
    hiveLoader = loader ? loader : LoadAppHive;
    // The paths in keySet are left as they are but no longer count: the next question reads again,
    // through the new loader.
    loaded = false;
}
