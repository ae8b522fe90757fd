/*
 * Hands one request to a helper process with administrator rights and brings back one reply, over
 * a named pipe made for that single exchange. RunElevatedHelper creates the pipe, listens, starts
 * the helper with the pipe's name, then writes the request and reads the reply. ServeHelperPipe is
 * the other end: it reads, calls the handler and writes what that returns. Both ends share the
 * framing and the encoding, in which numbers and UTF-16 units go low byte first, so a change to
 * either must reach both programs.
 */
#include "repair/HelperChannel.h"

#include <windows.h>
// After windows.h.
#include <bcrypt.h>
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>

#include <atomic>

#include "repair/ProcessElevation.h"

namespace {

// MakePipe's names start with this and IsHelperPipeName insists on it, so both ends need the same
// prefix.
const wchar_t kPipePrefix[] = L"\\\\.\\pipe\\Veltrane-";
// A request lists keys (a few thousand findings); a reply, a status line each.
const uint32_t kLargestMessage = 256u << 20;
const uint32_t kMostTexts = 4u << 20;

std::wstring helperProgram;
std::atomic<bool> promptRefused{false};

// Low byte first: 300 (0x12C) becomes 2C 01 00 00.
void PutCount(std::string& bytes, uint32_t count) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
}

// Moves at forward only on success. The caller keeps at within bytes, or the unsigned subtraction
// would wrap. The cast to unsigned char stops bytes from 0x80 up from spreading their sign into
// the higher bits.
bool TakeCount(const std::string& bytes, size_t& at, uint32_t& count) {
    if (bytes.size() - at < 4) return false;
    count = 0;
    for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    at += 4;
    return true;
}

std::wstring OwnProgram() {
    if (!helperProgram.empty()) return helperProgram;
    std::vector<wchar_t> path(MAX_PATH);
    DWORD n;
    // A return value equal to the buffer size means that the path was cut off, so the buffer
    // doubles (260, 520, ...) until the path fits.
    while ((n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size())
        path.resize(path.size() * 2);
    return std::wstring(path.data(), n);
}

// 128 bits from the system's generator as 32 hex digits; empty on failure.
std::wstring RandomName() {
    unsigned char random[16];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return L"";
    std::wstring hex;
    const wchar_t digits[] = L"0123456789abcdef";
    for (unsigned char byte : random) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Waits for an overlapped operation on the caller's pipe; a helper that ends
// first ends the wait with ERROR_BROKEN_PIPE.
DWORD Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, DWORD& done) {
    // Reads GetLastError, so it must directly follow the ReadFile or WriteFile whose result it is
    // given. ERROR_IO_PENDING is the normal answer of an overlapped call still under way, and
    // GetOverlappedResult then waits for it.
    if (!started) {
        DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) return error;
    }
    return GetOverlappedResult(pipe, &overlapped, &done, TRUE) ? ERROR_SUCCESS : GetLastError();
}

DWORD WriteAll(HANDLE pipe, const std::string& bytes, HANDLE event) {
    size_t at = 0;
    while (at < bytes.size()) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        // At most 1 MB per call: 2.5 MB go out as 1, 1 and 0.5 MB. The position advances by what
        // was really transferred, so a short write is simply continued.
        DWORD chunk = static_cast<DWORD>(bytes.size() - at < (1u << 20) ? bytes.size() - at : (1u << 20)), done = 0;
        DWORD error = Finish(pipe, overlapped, WriteFile(pipe, bytes.data() + at, chunk, nullptr, &overlapped), done);
        if (error != ERROR_SUCCESS) return error;
        at += done;
    }
    return ERROR_SUCCESS;
}

DWORD ReadExact(HANDLE pipe, char* out, size_t size, HANDLE event) {
    size_t at = 0;
    while (at < size) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event;
        DWORD chunk = static_cast<DWORD>(size - at < (1u << 20) ? size - at : (1u << 20)), done = 0;
        DWORD error = Finish(pipe, overlapped, ReadFile(pipe, out + at, chunk, nullptr, &overlapped), done);
        // ERROR_MORE_DATA still delivered bytes, so the loop counts them and reads on.
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) return error;
        // A successful read of nothing would otherwise repeat forever.
        if (done == 0 && error == ERROR_SUCCESS) return ERROR_BROKEN_PIPE;
        at += done;
    }
    return ERROR_SUCCESS;
}

// A frame: the message's byte count, then its bytes.
DWORD ReadFrame(HANDLE pipe, HANDLE event, std::string& bytes) {
    char head[4];
    DWORD error = ReadExact(pipe, head, 4, event);
    if (error != ERROR_SUCCESS) return error;
    size_t at = 0;
    uint32_t size = 0;
    TakeCount(std::string(head, 4), at, size);
    // Tested before the buffer is made, as the four bytes could announce almost 4 GB.
    if (size > kLargestMessage) return ERROR_INVALID_DATA;
    bytes.assign(size, '\0');
    return size ? ReadExact(pipe, &bytes[0], size, event) : ERROR_SUCCESS;
}

// The count covers the body without itself. A message of the one text "A" has a body of 4 + 4 + 2
// = 10 bytes and a frame of 14.
std::string Frame(const HelperMessage& message) {
    std::string body = EncodeHelperMessage(message), frame;
    PutCount(frame, static_cast<uint32_t>(body.size()));
    return frame + body;
}

// Owns one handle and closes it at the end of its scope. INVALID_HANDLE_VALUE is stored as null,
// so one test of Get() serves for functions that report failure either way. Copying is off because
// two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() {
        if (handle) CloseHandle(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return handle; }
    void Reset(HANDLE other) {
        if (handle) CloseHandle(handle);
        handle = other == INVALID_HANDLE_VALUE ? nullptr : other;
    }

private:
    HANDLE handle;
};

// The pipe, open to this process's user and the administrators only (the
// helper may run as another account that the prompt's password named).
HANDLE MakePipe(const std::wstring& name) {
    std::wstring user = ProcessUserSid();
    if (user.empty()) return nullptr;
    std::wstring sddl = L"D:P(A;;GA;;;" + user + L")(A;;GA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // The first-instance flag makes creation fail when a pipe of this name already exists, instead
    // of joining it. One instance is enough for one helper, and remote clients are turned away.
    HANDLE pipe =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16,
                         1 << 16, 0, &attributes);
    // Kept across LocalFree, which may change it; RunElevatedHelper returns this error to its
    // caller.
    DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return pipe == INVALID_HANDLE_VALUE ? nullptr : pipe;
}

// Starts the helper: directly when this process has the rights, else with
// the "runas" verb, whose prompt the user may refuse (ERROR_CANCELLED).
DWORD StartHelper(const std::wstring& pipeName, Handle& process) {
    if (promptRefused) return ERROR_CANCELLED;
    const std::wstring program = OwnProgram();
    // Needs no quotes: the pipe's name is the prefix and hex digits, without spaces.
    const std::wstring parameters = std::wstring(kHelperSwitch) + L" " + pipeName;
    if (ProcessIsElevated()) {
        // CreateProcessW may write into its command line, so it gets a modifiable string of its
        // own.
        std::wstring commandLine = L"\"" + program + L"\" " + parameters;
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION info = {};
        if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                            nullptr, &startup, &info))
            return GetLastError();
        CloseHandle(info.hThread);
        process.Reset(info.hProcess);
        return ERROR_SUCCESS;
    }
    SHELLEXECUTEINFOW execute = {sizeof execute};
    // NOCLOSEPROCESS supplies the process handle that the caller waits on, and NOASYNC keeps the
    // launch from continuing in the background after the call. With NO_UI, an error comes back as
    // a code and not as a message box.
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"runas";
    execute.lpFile = program.c_str();
    execute.lpParameters = parameters.c_str();
    execute.nShow = SW_HIDE;
    // The shell may hand the verb to its extensions, which need COM on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BOOL started = ShellExecuteExW(&execute);
    // Taken before CoUninitialize can overwrite it.
    DWORD error = started ? ERROR_SUCCESS : GetLastError();
    // Only a successful CoInitializeEx is balanced; when the thread already uses another COM
    // model, that call fails and must not be undone.
    if (SUCCEEDED(com)) CoUninitialize();
    if (!started) return error;
    process.Reset(execute.hProcess);
    // The shell can report success without a process handle, which would leave nothing to wait on.
    return process.Get() ? ERROR_SUCCESS : ERROR_PROCESS_ABORTED;
}

}  // namespace

std::string EncodeHelperMessage(const HelperMessage& message) {
    std::string bytes;
    PutCount(bytes, static_cast<uint32_t>(message.size()));
    for (const std::wstring& text : message) {
        PutCount(bytes, static_cast<uint32_t>(text.size()));
        for (wchar_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
        }
    }
    return bytes;
}

// The reverse of EncodeHelperMessage. On false, message may hold the texts read so far and must
// not be used.
bool DecodeHelperMessage(const std::string& bytes, HelperMessage& message) {
    message.clear();
    size_t at = 0;
    uint32_t count = 0;
    if (!TakeCount(bytes, at, count) || count > kMostTexts) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t units = 0;
        // Halves the bytes left instead of doubling units, which could overflow: with 6 bytes
        // left, up to 3 units pass.
        if (!TakeCount(bytes, at, units) || (bytes.size() - at) / 2 < units) return false;
        std::wstring text(units, L'\0');
        for (uint32_t u = 0; u < units; ++u, at += 2)
            text[u] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]) |
                                           (static_cast<unsigned char>(bytes[at + 1]) << 8));
        message.push_back(text);
    }
    // Left-over bytes make the message invalid too.
    return at == bytes.size();
}

// Accepts the prefix followed by exactly 32 hex digits, the form RandomName supplies; upper-case
// digits pass as well.
bool IsHelperPipeName(const std::wstring& name) {
    const size_t prefix = wcslen(kPipePrefix);
    if (name.size() != prefix + 32 || name.compare(0, prefix, kPipePrefix) != 0) return false;
    for (size_t i = prefix; i < name.size(); ++i)
        if (!iswxdigit(name[i])) return false;
    return true;
}

DWORD RunElevatedHelper(const HelperMessage& request, HelperMessage& reply) {
    reply.clear();
    const std::wstring random = RandomName();
    if (random.empty()) return ERROR_GEN_FAILURE;
    const std::wstring name = kPipePrefix + random;
    Handle pipe(MakePipe(name));
    if (!pipe.Get()) return GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.Get()) return GetLastError();
    // Listening before the helper starts, so that no one else's pipe answers it.
    OVERLAPPED connect = {};
    connect.hEvent = event.Get();
    bool connected = ConnectNamedPipe(pipe.Get(), &connect) != FALSE;
    DWORD listen = GetLastError();
    // A client that connected between creation and this call counts as connected, although
    // ConnectNamedPipe returned FALSE.
    if (!connected && listen == ERROR_PIPE_CONNECTED) connected = true;
    if (!connected && listen != ERROR_IO_PENDING) return listen;
    Handle process;
    DWORD started = StartHelper(name, process);
    if (started != ERROR_SUCCESS) {
        CancelIo(pipe.Get());
        return started;
    }
    if (!connected) {
        // The process is watched too, since a helper that ends before connecting would leave this
        // wait hanging. If both are signalled, the lower index wins, so a connection made just
        // before the helper ended still counts.
        HANDLE waits[2] = {event.Get(), process.Get()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(pipe.Get());
            return ERROR_BROKEN_PIPE;
        }
        DWORD ignored = 0;
        if (!GetOverlappedResult(pipe.Get(), &connect, &ignored, FALSE)) return GetLastError();
    }
    // The event is manual-reset and was signalled by the connection; it is cleared before the
    // first write uses it.
    ResetEvent(event.Get());
    DWORD error = WriteAll(pipe.Get(), Frame(request), event.Get());
    std::string bytes;
    if (error == ERROR_SUCCESS) error = ReadFrame(pipe.Get(), event.Get(), bytes);
    WaitForSingleObject(process.Get(), INFINITE);
    if (error != ERROR_SUCCESS) return error;
    return DecodeHelperMessage(bytes, reply) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// Returns 0 once the reply is written and flushed, else 2. A 2 does not prove that nothing was
// done: the handler has already run when writing its reply fails.
int ServeHelperPipe(const std::wstring& pipeName, HelperHandler handle) {
    if (!IsHelperPipeName(pipeName)) return 2;
    // Identification only: whoever made the pipe cannot act as this process's account.
    Handle pipe(CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe.Get()) return 2;
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::string bytes;
    HelperMessage request;
    // The order matters: reading needs the event, and decoding needs the bytes read.
    if (!event.Get() || ReadFrame(pipe.Get(), event.Get(), bytes) != ERROR_SUCCESS ||
        !DecodeHelperMessage(bytes, request))
        return 2;
    HelperMessage reply = handle(request);
    if (WriteAll(pipe.Get(), Frame(reply), event.Get()) != ERROR_SUCCESS) return 2;
    // Waits until the other end has read the reply; bytes still unread when the pipe closes could
    // be lost.
    FlushFileBuffers(pipe.Get());
    return 0;
}

// An empty program brings back this process's own path.
void SetHelperProgramForTesting(const std::wstring& program) { helperProgram = program; }

// While set, StartHelper answers as if the user had declined the prompt and starts nothing, even
// in an elevated process.
void SetHelperPromptRefusedForTesting(bool refused) { promptRefused = refused; }
