#pragma once
// PopScence: the confirmation dialog (a text, a confirm and a cancel action) and the player card
// shown from the table ("Script/PopScence.xml").
//
// The dialog's target is watched, not owned: when it is gone by the time a button is pressed
// the dialog only closes. Either action may be empty; a button without its action only closes
// the dialog. Main thread only.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>

class PopScence : public engine::Node, public FvSingleton<PopScence> {
public:
    static constexpr const char* kLayoutFile = "Script/PopScence.xml";

    bool init() override;

    template <typename T>
    requires std::derived_from<T, engine::Ref>
    void showAccessPlane(const std::string& kText, T* pTarget,
        std::type_identity_t<void (T::*)(engine::Node*, WidgetUserInfo*)> pAccess,
        std::type_identity_t<void (T::*)(engine::Node*, WidgetUserInfo*)> pCancel)
    {
        showAccessPlaneWith(kText, pTarget, bind(pTarget, pAccess), bind(pTarget, pCancel));
    }

    // The player pop-up. The location line is left empty when no location is given.
    void showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP,
        const std::string& kHeadHttp, const std::string& kGPS = std::string());
    void HideAll();

    void Button_PopAccess(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    void Button_PopCancel(engine::Node* pSender, WidgetUserInfo* pUserInfo);
    // The player card's close button.
    void Button_PopIPClose(engine::Node* pSender, WidgetUserInfo* pUserInfo);

private:
    using Action = std::function<void(engine::Ref*)>;

    template <typename T>
    static Action bind(T*, void (T::*pFun)(engine::Node*, WidgetUserInfo*))
    {
        if (!pFun)
            return {};
        return [pFun](engine::Ref* pTarget) { (static_cast<T*>(pTarget)->*pFun)(nullptr, nullptr); };
    }
    void showAccessPlaneWith(const std::string& kText, engine::Ref* pTarget, Action kAccess, Action kCancel);
    void closeWith(const Action& kAction);

    engine::WeakPtr<engine::Ref> m_pTarget;
    Action m_kAccess;
    Action m_kCancel;
};
