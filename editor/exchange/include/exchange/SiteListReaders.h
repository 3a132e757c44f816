// The readers of the site list exchange files (XML, HTML, text) and of host lists: each
// collects the host names the file names into an import name list, in file order.
//
// The host name rule, for every candidate address: it must crack (URL cracking with
// ICU_DECODE) and name a host; the name is that host with its escapes decoded, in the
// letter case of the file. Any scheme that cracks counts (http, https, ftp, ...); a bare
// host name, a relative link, a mailto: or javascript: address yields nothing.
//
// - Text: one candidate per line; a line ends at CR, LF or CR LF (so files written on
//   this platform, with LF only, read line by line), and empty lines add nothing.
// - HTML: libxml2's HTML parser (no network, errors and warnings silent) reads the page;
//   the candidates are the href attributes of every `a` element, in document order.
//   Surrounding blanks of an href are not part of the address, as in a browser.
// - XML: the XML service parses the file (its hardened parse: no DTD, no entities, the
//   size cap). For every child of the root, whatever the names, the candidate is the text
//   of the child's first child element, or the child's own text when it has no child
//   element; surrounding blanks do not count. A root without children reads as a failure.
//
// - Host lists (beside the three exchange formats: block lists as they are shared): one
//   line at a time, lines ending as in text files. A line yields names in three shapes:
//   a hosts-file line ("0.0.0.0 ads.example.com", "127.0.0.1 a.example b.example": an IPv4
//   or IPv6 address, then names), one host alone ("ads.example.com"), and the host rule of
//   an ad-blocking filter list with nothing after its "^" ("||ads.example.com^"). A "#" at
//   the start of a line or after a blank starts a comment; lines starting with "!" or "["
//   (filter list comments and heads) and every other line are skipped: other filter rules,
//   an address alone, words that are no host. A name counts when, as the host of an http
//   address, it cracks to exactly itself (no port, path, user or escape), is no address,
//   is not one of the names hosts files give this machine ("localhost", "broadcasthost",
//   "ip6-loopback", ...), and can become an element name of the document.
//
// The Parse* functions are pure (bytes in, names out; no files, no global state beyond
// libxml2's initialisation) and take any bytes: binary, not UTF-8, or hostile. They are
// the entry points for fuzzing. Input larger than kMaxImportBytes is refused; the Read*
// functions read a local file (never a URL, never a FIFO or a folder) within that bound.
// Every reader returns false when the file cannot be read or parsed; names found before
// a failure stay in the list.
#pragma once

#include "exchange/SiteNameList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::exchange {

inline constexpr std::size_t kMaxImportBytes = std::size_t{64} * 1024 * 1024;

// Applies the host name rule to one candidate; true when a new name was added.
bool AddHostOfUrl(std::string_view url, ImportNameList& names);

bool ParseTextSiteList(std::string_view bytes, ImportNameList& names);
bool ParseHtmlSiteList(std::string_view bytes, ImportNameList& names);
bool ParseXmlSiteList(std::string_view bytes, ImportNameList& names);
bool ParseHostList(std::string_view bytes, ImportNameList& names);

bool ReadTextSiteList(const std::string& path, ImportNameList& names);
bool ReadHtmlSiteList(const std::string& path, ImportNameList& names);
bool ReadXmlSiteList(const std::string& path, ImportNameList& names);
bool ReadHostList(const std::string& path, ImportNameList& names);

}  // namespace quillet::exchange
