// The application object: one copy per desktop, the options in Veltrane.ini
// beside the program, the weekly scheduled task, and the main window run as
// a modal dialog. It holds the scan's lists and counters (ScanModel).
#pragma once

#include <string>

#include "scan/ScanResult.h"
#include "ui/Dialog.h"

class CDEFApp : public ScanModel, public IMessageHook {
public:
    CDEFApp();
    ~CDEFApp() override;
    static CDEFApp* Instance() { return instance; }

    // Returns false so that the program ends after it (the main window has
    // then run and closed, or this is a second copy).
    bool InitInstance();
    int ExitInstance();

    void LoadOptions();
    // False when the settings file could not be written.
    bool SaveOptions();
    void RegisterSchedule();
    bool PreTranslateMessage(MSG& msg) override;

    // The caption of every message box is the application title.
    int ShowMessage(HWND owner, const std::wstring& text, UINT flags) const;
    void OpenHelpPage() const;
    void OpenDownloadPage() const;

    std::wstring exeName;  // the executable's base name: semaphore, window property, title
    std::wstring exePath;
    std::wstring iniPath;
    std::wstring taskName;
    std::wstring vendorHost;
    int startup = 0;
    int scheduleTask = 1;

private:
    bool ActivateRunningCopy();

    static CDEFApp* instance;
    HANDLE semaphore = nullptr;
    bool oleReady = false;
    bool optionsLoaded = false;
};
