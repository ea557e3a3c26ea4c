// Line scripts for vd_testserver: the reply table and greetings written as text.
//
//   # a comment
//   reply  <login|game> <request-type> <type> [field...]   a message sent for each request of that type
//   raw    <login|game> <request-type> <hex bytes>         raw bytes sent for each request of that type
//   close  <login|game> <request-type>                     close after answering that type
//   greet  <login|game> <type> [field...]                  a message sent on every new connection
//   silent <login|game>                                    never answer
//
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
