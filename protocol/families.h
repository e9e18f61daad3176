#pragma once

#include "protocol/event.h"
#include "protocol/func.h"

#include <algorithm>
#include <memory>
#include <span>

// The factories' code lists (func.cpp, event.cpp) name, for every code, the creator of
// the family that holds its class. Each family defines its creators in its own file,
// listing its classes once:
//
//   std::unique_ptr<CRZFunc> CreateFriendFunc(RZFuncCode code)
//   {
//       return RZCreateOf<CRZFunc, CRZGetFriendListFunc, CRZGetFriendInfoFunc, ...>(code);
//   }

// The row of `code` in an ascending code list, or null.
template <class Entry> const Entry* RZFindCode(std::span<const Entry> codes, uint32_t code)
{
    const auto it
        = std::lower_bound(codes.begin(), codes.end(), code, [](const Entry& e, uint32_t c) { return e.code < c; });
    return it != codes.end() && it->code == code ? &*it : nullptr;
}

// A new default-constructed object of the listed class whose kCode is `code`, else null.
template <class Base, class... Classes> std::unique_ptr<Base> RZCreateOf(uint32_t code)
{
    std::unique_ptr<Base> made;
    ((!made && code == Classes::kCode ? (made = std::make_unique<Classes>(), 0) : 0), ...);
    return made;
}

// Requests.
std::unique_ptr<CRZFunc> CreateLoginFunc(RZFuncCode code); // set-up, login and logout
std::unique_ptr<CRZFunc> CreateMyInfoFunc(RZFuncCode code); // my information, configuration, news, environment
std::unique_ptr<CRZFunc> CreateFriendFunc(RZFuncCode code); // friends, categories, rejected users
std::unique_ptr<CRZFunc> CreateSessionFunc(RZFuncCode code); // asking for sessions, chat rooms, channels
std::unique_ptr<CRZFunc> CreateGameSessionFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateChatSessionFunc(RZFuncCode code); // chat, file and whiteboard sessions
std::unique_ptr<CRZFunc> CreateChatRoomFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateP2PFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateGameLaunchFunc(RZFuncCode code); // launching games, game information
std::unique_ptr<CRZFunc> CreateNoteFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateGuildFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateChannelFunc(RZFuncCode code);
std::unique_ptr<CRZFunc> CreateGameLogFunc(RZFuncCode code); // character and game logs
std::unique_ptr<CRZFunc> CreateUserInfoFunc(RZFuncCode code); // user information, find user, reports
std::unique_ptr<CRZFunc> CreateUtilityFunc(RZFuncCode code); // URLs, paths, files and the rest

// Events.
std::unique_ptr<CRZEvent> CreateMessengerEvent(RZEventCode code);
std::unique_ptr<CRZEvent> CreateChatRoomEvent(RZEventCode code);
std::unique_ptr<CRZEvent> CreateGameSessionEvent(RZEventCode code);
std::unique_ptr<CRZEvent> CreateChatSessionEvent(RZEventCode code); // chat, file and whiteboard sessions
std::unique_ptr<CRZEvent> CreateChannelEvent(RZEventCode code);
std::unique_ptr<CRZEvent> CreateGameLogEvent(RZEventCode code); // attendance and log report
std::unique_ptr<CRZEvent> CreateP2PEvent(RZEventCode code);
