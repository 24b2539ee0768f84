#pragma once
// Marks a skin or scene file as being read, so that a file that loads itself (directly or
// through others) is read once instead of recursing until the stack runs out.

#include <string>

class XmlFileGuard {
public:
    explicit XmlFileGuard(const std::string& kFile);
    ~XmlFileGuard();
    XmlFileGuard(const XmlFileGuard&) = delete;
    XmlFileGuard& operator=(const XmlFileGuard&) = delete;

    // False when the file was already being read further up.
    bool entered() const { return m_bEntered; }

private:
    std::string m_kFile;
    bool m_bEntered { false };
};
