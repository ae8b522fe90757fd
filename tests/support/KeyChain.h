// A chain of nested keys thousands of levels deep, for walks that must not
// depend on the stack for their depth. Each level is created relative to its
// parent (whole paths of such depth are longer than a key name may be), and
// the chain is taken down level by level from the bottom, through handles,
// since a recursive delete would itself run out of stack and whole paths of
// such depth may be longer than a path can be.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class KeyChain {
public:
    // Creates base (below root) and `depth` keys named `name` below it; the
    // deepest one gets the default value text when one is given.
    KeyChain(HKEY root, const std::wstring& base, int depth, const std::wstring& name,
             const wchar_t* deepestDefault = nullptr);
    ~KeyChain();
    KeyChain(const KeyChain&) = delete;
    KeyChain& operator=(const KeyChain&) = delete;

    bool Complete() const { return complete; }
    std::wstring DeepestPath() const { return path; }

private:
    HKEY root;
    std::wstring name;
    std::wstring path;
    int created = 0;
    bool complete = false;
};

// Runs the function on a thread of its own with the given stack reservation
// and waits for it; false unless the function returned normally.
bool RunOnThreadWithStack(void (*function)(), unsigned stackBytes);
