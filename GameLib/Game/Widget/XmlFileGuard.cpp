#include "GameLib/Game/Widget/XmlFileGuard.h"

#include <set>

namespace {

// Main thread only, like every reader of these files.
std::set<std::string>& filesBeingRead()
{
    static std::set<std::string> files;
    return files;
}

} // namespace

XmlFileGuard::XmlFileGuard(const std::string& kFile) : m_kFile(kFile)
{
    m_bEntered = filesBeingRead().insert(kFile).second;
}

XmlFileGuard::~XmlFileGuard()
{
    if (m_bEntered)
        filesBeingRead().erase(m_kFile);
}
