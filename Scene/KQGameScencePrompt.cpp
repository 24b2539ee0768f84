/*
 * Passes requests from the game scene on to the lobby: notices to NoticeMsg, questions and player
 * details to PopScence, and returns to ScenceManagerBase. Each target is looked up at the moment
 * of the call, so no pointer is kept here that could outlive its layer. When the target does not
 * exist, the request is silently dropped.
 */
#include "Scene/KQGameScencePrompt.h"

#include "GameLib/Game/Game/GameBase.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"
#include "Scene/NoticeMsg.h"
#include "Scene/PopScence.h"
#include "Scene/ScenceManagerBase.h"

KQGameScencePrompt& KQGameScencePrompt::shared()
{
    static KQGameScencePrompt s_kPrompt;
    return s_kPrompt;
}

void KQGameScencePrompt::ShowTopMsg(const std::string& kText)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowTopMsg(kText);
}

void KQGameScencePrompt::ShowTopMsgByScript(const std::string& kKey)
{
    if (NoticeMsg* pNotice = NoticeMsg::pInstance())
        pNotice->ShowTopMsgByScript(kKey);
}

void KQGameScencePrompt::showExitQuestion(GameBase* pGame, const std::string& kText)
{
    // Hands over the game and its member function as the answer's handler, with null for the last
    // one. Without a pop-up layer no question appears, and nothing here calls Button_CB_OnExit
    // instead.
    if (PopScence* pPop = PopScence::pInstance())
        pPop->showAccessPlane(kText, pGame, &GameBase::Button_CB_OnExit, nullptr);
}

void KQGameScencePrompt::showDismissQuestion(KQPrivateScenceBase* pScence, const std::string& kText)
{
    if (PopScence* pPop = PopScence::pInstance())
        pPop->showAccessPlane(kText, pScence, &KQPrivateScenceBase::Button_SureeDismissPrivate, nullptr);
}

void KQGameScencePrompt::GameBackScence()
{
    if (ScenceManagerBase* pManager = ScenceManagerBase::pInstanceBase())
        pManager->GameBackScence();
}

void KQGameScencePrompt::GameBackRecordScence()
{
    if (ScenceManagerBase* pManager = ScenceManagerBase::pInstanceBase())
        pManager->GameBackRecordScene();
}

void KQGameScencePrompt::showIPInfo(const std::string& kName, const std::string& kID, const std::string& kIP,
    const std::string& kHeadHttp, const std::string& kGPS)
{
    if (PopScence* pPop = PopScence::pInstance())
        pPop->showIPInfo(kName, kID, kIP, kHeadHttp, kGPS);
}
