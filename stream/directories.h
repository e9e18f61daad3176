#pragma once

// Creates every directory that `path` names before a '/', shortest first; the last
// component only when the path ends with '/'. Failures (a level that exists, the empty
// prefix of an absolute path) are ignored and nothing is reported. Only the first 259
// units of the path are looked at.
void CreateDirectoriesAlongPath(const char16_t* path);
