// The world's answers to the player's requests of chat, whispers, equipment, shops, friends and trades
// with a walker, while the world is enabled:
// - chat on a channel comes back to the speaker on its channel: CS_CHAT as SC_CHAT {D own id; S text},
//   CS_CHAT_TAB1 as SC_CHAT_TAB1 {S own name; S text; D 0}, CS_CHAT_TAB3, _TAB4 and _TAB5 as SC_CHAT_TAB3,
//   _TAB4 and _TAB5 {S own name; S text};
// - a whisper is answered with SC_WHISPER_RESULT {B 1} when a character of that name is in the world
//   (a walker there now, or the own one, who also hears it as SC_WHISPER {S own name; S text}), else {B 0};
// - equipment, this server's reading of the two requests: CS_OP_46 {D item uid; B position} wears the item
//   there, answered SC_EQUIP {D uid} (after SC_UNEQUIP {D uid} of another item worn there), and CS_OP_50
//   {B position} takes off what is worn there, answered SC_UNEQUIP {D uid} (nothing when nothing is);
// - the own shop: CS_MYSHOP_OPEN as SC_MYSHOP_WINDOW, CS_MYSHOP_BEGIN as SC_MYSHOP_BEGIN, CS_MYSHOP_TITLE
//   {S title} as SC_MYSHOP_TITLE {S title}, CS_MYSHOP_END as SC_MYSHOP_END; a buy from another player's
//   shop, CS_PERSONALSHOP_213 {D owner; D item}, as SC_PERSONALSHOP_215 {D item} (the shops' lists are
//   WorldTrade's);
// - CS_OP_111 {D item uid; B position} takes that item off, answered SC_UNEQUIP {D uid};
// - friends: CS_FRIEND_ADD {S name} as SC_FRIEND_ADD {S name} for a character of the world (not oneself),
//   CS_FRIEND_REMOVE as SC_FRIEND_REMOVE, CS_FRIEND_CHAT {S friend; S text} as SC_FRIEND_CHAT {S own
//   name; S text};
// - a trade asked of a walker (CS_DEAL_REQUEST {D id}): SC_DEAL_REQUEST {D own; D walker}, SC_DEAL_OPEN and
//   the walker's shield (SC_DEAL_ITEM); the player's item (CS_DEAL_79 {D uid}) confirmed as SC_DEAL_ITEM
//   of the own side; CS_DEAL_SUBMIT as SC_DEAL_SUBMIT (the walker submits too); CS_DEAL_SUBMIT_YES or
//   CS_DEAL_CANCEL end it with SC_DEAL_FINISH. One trade at a time.
// The own character is the one the selection took into the game (id 1000 + slot).
#pragma once
#include <cstdint>
#include <string>

#include "TestServer.h"

namespace testserver {

// SC_EQUIP and SC_UNEQUIP: D item uid.
Fields EquipFields(uint32_t uid);
// SC_CHAT_TAB1: the channel's line and its mode 0 (the usual colour); the other channels are WorldChat's.
Fields ChatTab1Fields(const std::string& name, const std::string& text);

// Takes the answers into the server's reply table; the selection's reply keeps working as before.
void InstallWorldRequests(TestServer& server);

}  // namespace testserver
