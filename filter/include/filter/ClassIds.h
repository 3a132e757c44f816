// The filter's fixed identifiers, chosen once and never changed: browsers and registries
// know the filter by them.
#pragma once

#include "platform/Guid.h"

namespace filter {

inline constexpr CLSID CLSID_Main = platform::GuidLiteral("{A9E837FF-FB28-4D1F-9D8C-1C69F5D7988D}");
inline constexpr IID IID_IMain = platform::GuidLiteral("{403D42A2-6922-4CB7-A995-03159E507B6E}");
inline constexpr GUID LIBID_PALISARLib =
    platform::GuidLiteral("{B1D4EA98-B438-4BC0-B27D-C8EEC62CC956}");

inline constexpr char kProgId[] = "Palisar.Main.1";
inline constexpr char kVersionIndependentProgId[] = "Palisar.Main";

}  // namespace filter
