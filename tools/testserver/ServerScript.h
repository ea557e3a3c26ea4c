// Line scripts for vd_testserver: the reply table and greetings written as text.
//
//   # a comment
//   reply  <login|game> <request-type> <type> [field...]   a message sent for each request of that type
//   raw    <login|game> <request-type> <hex bytes>         raw bytes sent for each request of that type
//   close  <login|game> <request-type>                     close after answering that type
//   greet  <login|game> <type> [field...]                  a message sent on every new connection
//   silent <login|game>                                    never answer
//   drop   <login|game> <request-type>                     close at once on that type, answering nothing
//
// The conversation the built-in replies hold (Conversation.h):
//   login <result> [<string 1> <string 2>]     SC_LOGIN_RESULT for every login (the strings with 3)
//   gamelogin <result>                         SC_GAME_LOGIN_RESULT
//   character <slot> <name> [<kind> [<job> [<A> <B> <C> <D>]]]   a listed character (class levels A-D)
//   nocharacter <slot>                         an empty slot ("UNUSE")
//   create <result|auto>                       SC_CREATE_CHARACTER_RESULT (auto: 1 for a taken name,
//                                              else 2 and the character joins the list)
//   delete <result|auto>                       SC_DELETE_CHARACTER_RESULT (auto: 1 for a used slot)
//   enter <on|off>                             whether selecting a character enters the game
//   afterenter <type> [field...]               a message sent right behind SC_ENTER_GAME
//
// "close" after a type that has no reply or raw line keeps that type's reply and closes once it is
// sent.
// Fields: B:n W:n D:n (decimal or 0x hex), S:text, X:hex. Words are separated by blanks; "..." quotes
// a word, with \xNN, \" and \\ escapes (texts are byte strings, CP949 for Korean).
#pragma once
#include <string>
#include "TestServer.h"

namespace testserver {

// Installs the script's entries on the server (replacing entries of the same request types).
// False with a message naming the line on the first error; nothing is installed then.
bool LoadScript(TestServer& server, const std::string& text, std::string* error);

}  // namespace testserver
