// The one rule for a file a user names for a program to write (a recording, a report, frame
// times, the screenshot): a regular file is replaced and a missing one made; a folder, a
// device, a FIFO, a socket or a link that leads nowhere is refused and left untouched.
#pragma once

#include <cstdio>
#include <string>

// What a name holds, told with stat or lstat alone: nothing is opened, so that naming a
// device or a FIFO neither touches the device nor waits for a reader.
enum class NameHolds { nothing, file, folder, device, fifo, socket, link, linkToNothing, unknown };
// With `followLinks` a link is told by what it leads to (a link that leads nowhere apart);
// without, every link is a link. `unknown` when the name cannot be looked at (a folder on the
// way that cannot be read): opening it then says why.
NameHolds WhatNameHolds(const std::string &path, bool followLinks);
// "a folder", "a device", "a FIFO", "a socket", "a link", "a link that leads nowhere".
const char *NameHoldsText(NameHolds holds);

// Empty when `path` may be written as a file: it names a regular file, a link to one, or
// nothing yet. Otherwise why not, to follow the name in a one-line message ("is a folder;
// name a file inside it"). A name that ends in a slash is a folder, there or not.
std::string OutputRefusal(const std::string &path);

// Opens `path` for writing as fopen's "w" does, by that rule. Null when it cannot: with
// `*refusal` set when the rule refuses the name, or with errno set when the system does.
FILE *OpenOutputFile(const std::string &path, std::string *refusal);
