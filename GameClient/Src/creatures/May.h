// The spirit guide CMay: the talking companion the own character makes while the player is a
// beginner. It hovers beside its owner with a trail effect and a billboard, and speaks lines of its
// talk script "May/Talk.txt" into the chat window as "Spirit": by itself by what its owner does, on the
// owner's death, on party events and in answer to chat. A few chat words send it away or call it back
// and switch g_bSpiritGuide with it.
#pragma once
#include <string>

#include "Common/ComponentRef.h"
#include "creatures/Helper.h"
#include "creatures/TalkScript.h"

class Billboard;
class Rectangle;

constexpr char SPIRIT_SENDER[] = "Spirit";
constexpr DWORD SPIRIT_TEXT_COLOR = 0xffa4a4a4;
// GetLevelGroup of a level above 8: Setup fails.
constexpr int SPIRIT_NO_LEVEL_GROUP = 9999;

class CMay : public CHelper {
public:
    CMay();
    ~CMay() override;

    BOOL Update(DWORD dwElapsed) override;
    void Render() override;
    BOOL Setup(int nID, int nLevel, const void* pOwnerData) override;
    void OnOwnerAttack() override { Say(TALK_ATTACK); }
    void OnOwnerDead() override { Say(TALK_DEAD); }
    void OnChat(const char* szText) override;
    void OnTarget(const char* szName) override;
    void OnPartyEvent(int nEvent) override { Say(TALK_PARTY_CREATE + nEvent); }

    // 0, 1 or 2 for the levels 0-2, 3-5 and 6-8, else SPIRIT_NO_LEVEL_GROUP.
    static int GetLevelGroup(int nLevel);
    // The talk state of what the owner does (its ICreature::GetState): moving, attacking, dead or else.
    static int GetOwnerTalkState(int nOwnerState);

    const CTalkScript& GetTalk() const { return m_Talk; }

protected:
    // Reads the talk script; a missing one only logs.
    void LoadTalk(const char* szPath);
    void CheckTalk();
    // One chance in the talk state's slot of what the owner does.
    void Chatter();
    void Say(int nState);
    // Speaks one random line of the slot, unless the slot holds fewer than two.
    void SayLineOf(int nSlot);
    void SayText(const char* szText);
    // The fixed words that send the spirit away or call it back; false for any other text.
    bool OnCommand(const std::string& strText);
    const std::string& GetKeyword(const std::string& strText) const { return m_Talk.GetKeyword(strText); }

    ComponentRef<Rectangle> m_pRectangle;  // nothing draws with it
    ComponentRef<Billboard> m_pBillboard;
    CTalkScript m_Talk;
};
