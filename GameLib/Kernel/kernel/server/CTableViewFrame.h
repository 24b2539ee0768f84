#pragma once
// The room's tables as data: who sits on which chair, and whether a table is playing or locked.
// There is no drawing. The frame owns its views; user items are non-owning pointers into the
// user manager, whose items outlive every view.

#include "GameLib/Kernel/kernel/user/IClientUserItem.h"

#include <cstdint>
#include <memory>
#include <vector>

class ITableViewFrame;

class ITableView {
public:
    virtual ~ITableView() = default;
    // The number of empty chairs; `wChairID` becomes the first empty chair, else the chair of
    // the user with `dwUserID`, else INVALID_CHAIR.
    virtual std::uint16_t GetNullChairCount(std::uint16_t& wChairID, std::uint32_t dwUserID) = 0;
    virtual void InitTableView(std::uint16_t wTableID, std::uint16_t wChairCount, ITableViewFrame* pITableViewFrame)
        = 0;
    // Null or false for a chair at or past the chair count.
    virtual IClientUserItem* GetClientUserItem(std::uint16_t wChairID) = 0;
    virtual bool SetClientUserItem(std::uint16_t wChairID, IClientUserItem* pIClientUserItem) = 0;
    virtual void SetFocusFrame(bool bFocusFrame) = 0;
    virtual void SetTableStatus(bool bPlaying, bool bLocker) = 0;
    virtual bool GetPlayFlag() = 0;
    virtual bool GetLockerFlag() = 0;
};

class ITableViewFrame {
public:
    virtual ~ITableViewFrame() = default;
    virtual bool ConfigTableFrame(std::uint16_t wTableCount, std::uint16_t wChairCount, std::uint16_t wServerID) = 0;
    virtual std::uint16_t GetTableCount() = 0;
    virtual std::uint16_t GetChairCount() = 0;
    virtual IClientUserItem* GetClientUserItem(std::uint16_t wTableID, std::uint16_t wChairID) = 0;
    virtual bool SetClientUserItem(std::uint16_t wTableID, std::uint16_t wChairID, IClientUserItem* pIClientUserItem)
        = 0;
    virtual bool GetPlayFlag(std::uint16_t wTableID) = 0;
    virtual bool GetLockerFlag(std::uint16_t wTableID) = 0;
    virtual void SetFocusFrame(std::uint16_t wTableID, bool bFocusFrame) = 0;
    virtual void SetTableStatus(std::uint16_t wTableID, bool bPlaying, bool bLocker) = 0;
    virtual bool FlashGameTable(std::uint16_t wTableID) = 0;
    virtual bool FlashGameChair(std::uint16_t wTableID, std::uint16_t wChairID) = 0;
    virtual bool UpdateTableView(std::uint16_t wTableID) = 0;
    virtual ITableView* GetTableViewItem(std::uint16_t wTableID) = 0;
    virtual std::uint16_t GetNullChairCount(std::uint16_t wTableID, std::uint16_t& wNullChairID, std::uint32_t dwUserID)
        = 0;
    virtual void SetTableStatus(bool bWaitDistribute) = 0;
    virtual bool VisibleTable(std::uint16_t wTableID) = 0;
};

class CTableView final : public ITableView {
public:
    std::uint16_t GetNullChairCount(std::uint16_t& wChairID, std::uint32_t dwUserID) override;
    void InitTableView(std::uint16_t wTableID, std::uint16_t wChairCount, ITableViewFrame* pITableViewFrame) override;
    IClientUserItem* GetClientUserItem(std::uint16_t wChairID) override;
    bool SetClientUserItem(std::uint16_t wChairID, IClientUserItem* pIClientUserItem) override;
    void SetFocusFrame(bool bFocusFrame) override;
    void SetTableStatus(bool bPlaying, bool bLocker) override;
    bool GetPlayFlag() override { return m_bPlayFlag != 0; }
    bool GetLockerFlag() override { return m_bLockerFlag != 0; }

private:
    std::uint8_t m_bLockerFlag { 0 };
    std::uint8_t m_bPlayFlag { 0 };
    std::uint8_t m_bFocusFrame { 0 };
    std::uint16_t m_wTableID { INVALID_TABLE };
    std::uint16_t m_wChairCount { 0 };
    IClientUserItem* m_pIClientUserItem[MAX_CHAIR] {}; // not owned
    ITableViewFrame* m_pITableViewFrame { nullptr }; // not owned
};

class CTableViewFrame final : public ITableViewFrame {
public:
    // False, with nothing changed, for more than MAX_CHAIR chairs; otherwise the earlier views
    // are replaced by wTableCount empty ones.
    bool ConfigTableFrame(std::uint16_t wTableCount, std::uint16_t wChairCount, std::uint16_t wServerID) override;
    std::uint16_t GetTableCount() override { return mTableCount; }
    std::uint16_t GetChairCount() override { return mChairCount; }
    IClientUserItem* GetClientUserItem(std::uint16_t wTableID, std::uint16_t wChairID) override;
    bool SetClientUserItem(std::uint16_t wTableID, std::uint16_t wChairID, IClientUserItem* pIClientUserItem) override;
    bool GetPlayFlag(std::uint16_t wTableID) override;
    bool GetLockerFlag(std::uint16_t wTableID) override;
    void SetFocusFrame(std::uint16_t wTableID, bool bFocusFrame) override;
    void SetTableStatus(std::uint16_t wTableID, bool bPlaying, bool bLocker) override;
    bool FlashGameTable(std::uint16_t wTableID) override { return GetTableViewItem(wTableID) != nullptr; }
    bool FlashGameChair(std::uint16_t wTableID, std::uint16_t) override
    {
        return GetTableViewItem(wTableID) != nullptr;
    }
    bool UpdateTableView(std::uint16_t wTableID) override { return GetTableViewItem(wTableID) != nullptr; }
    // Null for INVALID_TABLE or a table past the array.
    ITableView* GetTableViewItem(std::uint16_t wTableID) override;
    std::uint16_t GetNullChairCount(
        std::uint16_t wTableID, std::uint16_t& wNullChairID, std::uint32_t dwUserID) override;
    void SetTableStatus(bool) override { }
    bool VisibleTable(std::uint16_t wTableID) override { return wTableID < mTableCount; }

    void SetMatchStatus(std::uint8_t cbMatchStatus) { m_cbMatchStatus = cbMatchStatus; }

private:
    std::uint16_t mTableCount { 0 };
    std::uint16_t mChairCount { 0 };
    std::vector<std::unique_ptr<CTableView>> mTableViewArray;
    std::uint8_t m_cbMatchStatus { 0 };
};
