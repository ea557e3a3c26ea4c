// Skill casts.
#pragma once
#include <vector>

#include "net/Messages.h"

// SC_SKILL_CAST.
struct SkillCastMsg {
    WORD wSkill;
    DWORD dwCasterID;
    DWORD dwTargetID;
    BYTE btTargetKind;  // 0 character, 1 monster
    WORD wValue;
};
void ReadSkillCast(Packet& packet, SkillCastMsg& m);

// SC_SKILL_CAST2.
struct SkillCast2Msg {
    DWORD dwCasterID;
    WORD wSkill;
    DWORD dwTargetID;
    BYTE btTargetKind;  // 0 character, any other value monster
};
void ReadSkillCast2(Packet& packet, SkillCast2Msg& m);

void ReadSkillId(Packet& packet, WORD& wSkill);

// SC_SKILL_LIST.
using SkillListMsg = ListMsg<WORD>;
void ReadSkillList(Packet& packet, SkillListMsg& m);
