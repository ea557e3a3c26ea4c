// Texts that several scenes show or answer: the lost connection's box and its OK, and the box of a
// server that cannot be reached.
#pragma once

namespace SharedTexts {
constexpr char SERVER_DISCONNECTED[] = "Server disconnected";
constexpr char BOX_DISCONNECT[] = "DISCONNECT";
constexpr char BTN_MSG_DISCONNECT_OK[] = "BTN_MSG_DISCONNECT_OK";
constexpr char CANNOT_CONNECT[] = "Can not connect to the game server";
}  // namespace SharedTexts
