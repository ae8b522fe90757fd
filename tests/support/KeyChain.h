// A chain of nested keys thousands of levels deep, for walks that must not
// depend on the stack for their depth. Each level is created relative to its
// parent (whole paths of such depth are longer than a key name may be), and
// the chain is taken down level by level from the bottom, since a recursive
// delete would itself run out of stack.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class KeyChain {
public:
    // Creates base (below root) and `depth` keys named `name` below it.
    KeyChain(HKEY root, const std::wstring& base, int depth, const std::wstring& name);
    ~KeyChain();
    KeyChain(const KeyChain&) = delete;
    KeyChain& operator=(const KeyChain&) = delete;

    bool Complete() const { return complete; }
    // Path (below root) of the key at the given level; 0 is base.
    std::wstring PathAt(int level) const { return path.substr(0, ends[level]); }
    std::wstring DeepestPath() const { return path; }

private:
    HKEY root;
    std::wstring name;
    std::wstring path;
    std::vector<size_t> ends;
    bool complete = false;
};

// Runs the function on a thread of its own with the given stack reservation
// and waits for it; false unless the function returned normally.
bool RunOnThreadWithStack(void (*function)(), unsigned stackBytes);
