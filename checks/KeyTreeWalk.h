// Depth-first walk of a registry tree in the order a recursive visit would
// take, with its levels kept on the heap so that a tree of any depth fits the
// scan thread's stack. Each key is opened once, relative to its parent, for
// reading (a key that refuses it is passed over together with everything
// below it, and named among the keys not checked); a parent stays open while
// its subkeys are walked.
// Links are never followed: a link key is passed over, so the walk stays in
// its tree, sees each key once and ends on a loop of links.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class KeyTreeWalk {
public:
    struct Leaf {
        HKEY key;                  // open for reading, for the handler's use
        const std::wstring& path;  // below the root
        const std::wstring& name;  // the key's own name (empty for the start key)
        DWORD valueCount;
        HKEY parent = nullptr;    // the key above, open likewise (none for the start key)
        bool listedWhole = true;  // for a branch: every subkey's name was read
    };
    class LeafHandler {
    public:
        virtual void OnLeaf(const Leaf& leaf) = 0;
        // A key with subkeys, once everything below it was visited (the
        // fields as for a leaf). Handlers that judge whole trees need it.
        virtual void OnBranchDone(const Leaf& /*branch*/) {}
        // A key the walk does not enter: a link, or one it may not open.
        virtual void OnPassedOver(const std::wstring& /*path*/) {}

    protected:
        ~LeafHandler() {}
    };

    KeyTreeWalk(HKEY root, LeafHandler& handler) : root(root), handler(handler) {}
    ~KeyTreeWalk() { CloseLevels(); }
    KeyTreeWalk(const KeyTreeWalk&) = delete;
    KeyTreeWalk& operator=(const KeyTreeWalk&) = delete;

    // Visits the key and everything below it; each key without subkeys goes
    // to the handler (OnLeaf), each other key after its subkeys (OnBranchDone).
    // Shows every subkey it enters with ShowCurrentItem and gives the time
    // slice up (YieldScanThread) after each. Returns false when the walk ended on a stop request.
    bool Run(const std::wstring& startPath);

private:
    struct Level {
        HKEY key;
        std::vector<std::wstring> children;
        size_t next;
        size_t pathLength;
        DWORD valueCount;
        bool listedWhole;
    };
    enum VisitResult { kPassedOver, kLeafDone, kDescended };

    VisitResult Visit(HKEY parent, const std::wstring& name);
    // False when an error ended the list before its end.
    bool ReadSubKeyNames(HKEY key, DWORD count, DWORD longest, std::vector<std::wstring>& names);
    void EndLevel();
    void CloseLevels();

    HKEY root;
    LeafHandler& handler;
    std::wstring rootName;
    std::wstring path;
    std::vector<Level> levels;
    std::vector<wchar_t> nameBuffer;
};
