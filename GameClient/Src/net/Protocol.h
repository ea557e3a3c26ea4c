// Message types of the login and game servers: CS_ requests from the client, SC_ messages to it.
#pragma once
#include "Platform/WinTypes.h"

constexpr int LOGIN_SERVER_PORT = 7999;
constexpr int GAME_SERVER_PORT = 8199;

// Requests.
constexpr WORD CS_KEEP_ALIVE = 0;  // no fields: the 4 bytes 04 00 00 00
// Login server.
constexpr WORD CS_LOGIN = 1;  // S account, S password
// Game server, before the game.
constexpr WORD CS_GAME_LOGIN = 1;               // S hand-over string 1, S hand-over string 2
constexpr WORD CS_CHARACTER_LIST_REQUEST = 33;  // no fields
constexpr WORD CS_SELECT_CHARACTER = 35;        // D slot
constexpr WORD CS_CREATE_CHARACTER = 37;        // S name, B kind, W look 1-6, B value 2, 3, 4, 1
constexpr WORD CS_DELETE_CHARACTER = 39;        // D slot

// Login server.
constexpr WORD SC_LOGIN_RESULT = 2;  // B result; S, S only on success
constexpr BYTE LOGIN_WRONG_PASSWORD = 0;
constexpr BYTE LOGIN_NOT_AGREED = 1;
constexpr BYTE LOGIN_NO_ACCOUNT = 2;
constexpr BYTE LOGIN_SUCCESS = 3;

// Game server, before the game.
constexpr WORD SC_GAME_LOGIN_RESULT = 2;  // B result
constexpr BYTE GAME_LOGIN_ACCEPTED = 2;
constexpr BYTE GAME_LOGIN_LOCKED = 3;
constexpr WORD SC_CHARACTER_INFO = 3;
constexpr WORD SC_ENTER_GAME = 4;        // no fields
constexpr WORD SC_CHARACTER_LIST = 34;   // three entries
constexpr WORD SC_CHARACTER_CREATE_MODE = 36;    // no fields
constexpr WORD SC_CREATE_CHARACTER_RESULT = 38;  // B result
constexpr BYTE CREATE_REFUSED = 0;
constexpr BYTE CREATE_NAME_TAKEN = 1;
constexpr BYTE CREATE_DONE = 2;
constexpr WORD SC_DELETE_CHARACTER_RESULT = 40;  // B result
constexpr BYTE DELETE_FAILED = 0;
constexpr BYTE DELETE_DONE = 1;
constexpr WORD SC_ALREADY_CONNECTED = 58;             // no fields
constexpr WORD SC_ALREADY_CONNECTED_TEXT = 247;       // S text
constexpr WORD SC_DELETE_GUILD_MASTER_REFUSED = 265;  // S (not used)

// The name of an empty slot in SC_CHARACTER_LIST.
constexpr char CHARACTER_SLOT_UNUSED[] = "UNUSE";
constexpr int NUM_CHARACTER_SLOT = 3;
