// Documents shared by the XML service tests.
#pragma once

#include <string>

namespace testsupport {

// The default configuration document in its own layout: three blanks per level, no
// declaration, LF line ends.
inline const std::string kDefaultDocument =
    "<Palisar>\n"
    "   <general>\n"
    "      <enable>1</enable>\n"
    "      <mode>0</mode>\n"
    "      <banners>1</banners>\n"
    "      <popup>1</popup>\n"
    "      <password>\n"
    "         <text/>\n"
    "         <enable>0</enable>\n"
    "      </password>\n"
    "      <disbanned>1</disbanned>\n"
    "   </general>\n"
    "   <sites>\n"
    "      <Allowed/>\n"
    "      <Banned/>\n"
    "   </sites>\n"
    "   <schedule>\n"
    "      <ie>\n"
    "         <mode>0</mode>\n"
    "         <interval>\n"
    "            <from>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </from>\n"
    "            <to>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </to>\n"
    "         </interval>\n"
    "      </ie>\n"
    "      <self>\n"
    "         <mode>0</mode>\n"
    "         <interval>\n"
    "            <from>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </from>\n"
    "            <to>\n"
    "               <Hour>0</Hour>\n"
    "               <Min>0</Min>\n"
    "            </to>\n"
    "         </interval>\n"
    "      </self>\n"
    "   </schedule>\n"
    "</Palisar>\n";

// The line a saved document begins with, up to and including its line end. Tests put it in front
// of an expected layout and compare the whole output, so quotes, encoding name and the closing LF
// must match what the serializer writes byte for byte. It is kept apart from the default document
// so that the same text can be loaded without a declaration and, with this line in front, be
// expected back from a save.
inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace testsupport
