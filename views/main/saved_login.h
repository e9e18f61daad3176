#pragma once

// The login of this run, kept for an automatic login that the settings switch on after
// it: the id, and the password sealed with the user's data protection key (never in the
// clear), in memory only, from a successful login with a password to the logout. Any
// thread (the login window, the settings, the main window) under one lock.

#include <string>

// A login with a password succeeded.
void RememberLogin(const std::u16string& id, const std::u16string& password);
// Logged out: nothing of that login is kept any more.
void ForgetLogin();
// The settings switched the automatic login on or off. On: the next start logs in as
// this run did, so its id is kept (with the choice to keep it) and its password, sealed,
// as the login window keeps them; without a login with a password in this run nothing
// can be, and the next login keeps them. Off: the saved password goes. The local
// settings are written at once.
void KeepLoginForAutoLogin(bool on);
