#pragma once
// The cards of a vCard file, each rebuilt from the lines the vCard parser
// can take: the vCard library crashes on some malformed input (a bare
// "BEGIN:", a base64 value with padding inside, an empty group name, ...),
// and the file is the user's to edit. A card runs from "BEGIN:VCARD" to
// "END:VCARD" (or the end of the text); inside it, only property lines
// ("GROUP.NAME;PARAMETERS:value", names of letters, digits, "-" and "_",
// plain parameters) with their folded continuation lines are kept: base64
// data only of its alphabet with the padding at its end, quoted-printable
// values only on one line, no control characters. Lines outside cards,
// nested objects and other lines are dropped.

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> wellFormedCards(std::string_view text);
