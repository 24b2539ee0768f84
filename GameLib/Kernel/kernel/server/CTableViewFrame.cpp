#include "GameLib/Kernel/kernel/server/CTableViewFrame.h"

std::uint16_t CTableView::GetNullChairCount(std::uint16_t& wChairID, std::uint32_t dwUserID)
{
    wChairID = INVALID_CHAIR;
    std::uint16_t empty = 0;
    std::uint16_t ownChair = INVALID_CHAIR;
    for (std::uint16_t chair = 0; chair < m_wChairCount; ++chair) {
        IClientUserItem* user = m_pIClientUserItem[chair];
        if (!user) {
            if (empty == 0)
                wChairID = chair;
            ++empty;
        } else if (ownChair == INVALID_CHAIR && user->GetUserID() == dwUserID) {
            ownChair = chair;
        }
    }
    if (empty == 0)
        wChairID = ownChair;
    return empty;
}

void CTableView::InitTableView(std::uint16_t wTableID, std::uint16_t wChairCount, ITableViewFrame* pITableViewFrame)
{
    m_wTableID = wTableID;
    m_wChairCount = wChairCount < MAX_CHAIR ? wChairCount : MAX_CHAIR;
    m_pITableViewFrame = pITableViewFrame;
}

IClientUserItem* CTableView::GetClientUserItem(std::uint16_t wChairID)
{
    return wChairID < m_wChairCount ? m_pIClientUserItem[wChairID] : nullptr;
}

bool CTableView::SetClientUserItem(std::uint16_t wChairID, IClientUserItem* pIClientUserItem)
{
    if (wChairID >= m_wChairCount)
        return false;
    m_pIClientUserItem[wChairID] = pIClientUserItem;
    return true;
}

void CTableView::SetFocusFrame(bool bFocusFrame)
{
    if ((m_bFocusFrame != 0) != bFocusFrame)
        m_bFocusFrame = bFocusFrame ? 1 : 0;
}

void CTableView::SetTableStatus(bool bPlaying, bool bLocker)
{
    if ((m_bPlayFlag != 0) != bPlaying)
        m_bPlayFlag = bPlaying ? 1 : 0;
    if ((m_bLockerFlag != 0) != bLocker)
        m_bLockerFlag = bLocker ? 1 : 0;
}

bool CTableViewFrame::ConfigTableFrame(std::uint16_t wTableCount, std::uint16_t wChairCount, std::uint16_t)
{
    if (wChairCount > MAX_CHAIR)
        return false;
    mTableCount = wTableCount;
    mChairCount = wChairCount;
    mTableViewArray.clear();
    mTableViewArray.reserve(wTableCount);
    for (std::uint16_t table = 0; table < wTableCount; ++table) {
        mTableViewArray.push_back(std::make_unique<CTableView>());
        mTableViewArray.back()->InitTableView(table, wChairCount, this);
    }
    return true;
}

ITableView* CTableViewFrame::GetTableViewItem(std::uint16_t wTableID)
{
    if (wTableID == INVALID_TABLE || wTableID >= mTableViewArray.size())
        return nullptr;
    return mTableViewArray[wTableID].get();
}

IClientUserItem* CTableViewFrame::GetClientUserItem(std::uint16_t wTableID, std::uint16_t wChairID)
{
    ITableView* view = GetTableViewItem(wTableID);
    return view ? view->GetClientUserItem(wChairID) : nullptr;
}

bool CTableViewFrame::SetClientUserItem(
    std::uint16_t wTableID, std::uint16_t wChairID, IClientUserItem* pIClientUserItem)
{
    ITableView* view = GetTableViewItem(wTableID);
    return view ? view->SetClientUserItem(wChairID, pIClientUserItem) : false;
}

bool CTableViewFrame::GetPlayFlag(std::uint16_t wTableID)
{
    ITableView* view = GetTableViewItem(wTableID);
    return view ? view->GetPlayFlag() : false;
}

bool CTableViewFrame::GetLockerFlag(std::uint16_t wTableID)
{
    ITableView* view = GetTableViewItem(wTableID);
    return view ? view->GetLockerFlag() : false;
}

void CTableViewFrame::SetFocusFrame(std::uint16_t wTableID, bool bFocusFrame)
{
    if (ITableView* view = GetTableViewItem(wTableID))
        view->SetFocusFrame(bFocusFrame);
}

void CTableViewFrame::SetTableStatus(std::uint16_t wTableID, bool bPlaying, bool bLocker)
{
    if (ITableView* view = GetTableViewItem(wTableID))
        view->SetTableStatus(bPlaying, bLocker);
}

std::uint16_t CTableViewFrame::GetNullChairCount(
    std::uint16_t wTableID, std::uint16_t& wNullChairID, std::uint32_t dwUserID)
{
    ITableView* view = GetTableViewItem(wTableID);
    if (!view) {
        wNullChairID = INVALID_CHAIR;
        return 0;
    }
    return view->GetNullChairCount(wNullChairID, dwUserID);
}
