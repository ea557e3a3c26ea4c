// Texts that several scenes show or answer: the lost connection's box and its OK, the box of a
// server that cannot be reached, the text and box of an account already connected elsewhere, and the
// GUI mode that shows nothing.
#pragma once

namespace SharedTexts {
constexpr char SERVER_DISCONNECTED[] = "Server disconnected";
constexpr char BOX_DISCONNECT[] = "DISCONNECT";
constexpr char BTN_MSG_DISCONNECT_OK[] = "BTN_MSG_DISCONNECT_OK";
constexpr char CANNOT_CONNECT[] = "Can not connect to the game server";
constexpr char ALREADY_CONNECTED[] = "Already connected";
constexpr char BOX_ALREADY_CONNECTED[] = "AlreadyConnected";
constexpr char NONE_MODE[] = "[NONE_MODE]";
}  // namespace SharedTexts
