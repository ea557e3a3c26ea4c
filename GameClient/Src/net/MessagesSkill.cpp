/*
 * Reads the skill messages in wire order; the two casts place skill and caster in opposite order,
 * so their readers are not interchangeable.
 */
#include "net/MessagesSkill.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadSkillCast(Packet& packet, SkillCastMsg& m) {
    packet.ReadWord(m.wSkill).ReadDword(m.dwCasterID).ReadDword(m.dwTargetID).ReadByte(m.btTargetKind);
    packet.ReadWord(m.wValue);
}

void ReadSkillCast2(Packet& packet, SkillCast2Msg& m) {
    packet.ReadDword(m.dwCasterID).ReadWord(m.wSkill).ReadDword(m.dwTargetID).ReadByte(m.btTargetKind);
}

// Has the (packet, entry) form of an entry reader, so bare WORDs can go through ReadCountedList.
void ReadSkillId(Packet& packet, WORD& wSkill) { packet.ReadWord(wSkill); }

void ReadSkillList(Packet& packet, SkillListMsg& m) { ReadCountedList<BYTE>(packet, "Skill list", ReadSkillId, m.vecEntries); }
