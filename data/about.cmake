# SPDX-License-Identifier: GPL-3.0-or-later
# The maker's facts that the about box shows and the installed desktop files
# carry, stated here once for both. A packager sets the cache variables for
# their own build; the defaults are neutral placeholders. Included by the about
# box, the data files and their tests (cache variables are global, but the
# plain ones below belong to each including folder).
set(STAMPKIN_DEVELOPER "The Stampkin developers" CACHE STRING
    "Name of the program's maker, in the copyright line and the metainfo")
set(STAMPKIN_COPYRIGHT "© 2026 ${STAMPKIN_DEVELOPER}" CACHE STRING
    "Copyright line shown by the about box")
set(STAMPKIN_CONTACT_EMAIL "stampkin@example.org" CACHE STRING
    "Contact e-mail address shown and opened by the about box")
set(STAMPKIN_HOMEPAGE "https://stampkin.example.org" CACHE STRING
    "Home page shown and opened by the about box and named by the metainfo")
set(STAMPKIN_APP_ID "org.example.stampkin" CACHE STRING
    "Reverse-DNS name of the installed desktop entry, icon and metainfo")

# The date of the about box's version line, which it has always shown.
set(STAMPKIN_RELEASE_DATE "2000-02-14")
# The day this version was really released, as the metainfo states it.
set(STAMPKIN_METAINFO_RELEASE_DATE "2026-12-22")

string(REGEX REPLACE "/+$" "" _stampkin_site "${STAMPKIN_HOMEPAGE}")
set(STAMPKIN_SCREENSHOT_URL "${_stampkin_site}/docs/screenshot.png")

# Sets <out> to <value> as a C++ string literal.
function(stampkin_cxx_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Sets <out> to <value> with the characters that XML reserves escaped.
function(stampkin_xml_text out value)
    string(REPLACE "&" "&amp;" value "${value}")
    string(REPLACE "<" "&lt;" value "${value}")
    string(REPLACE ">" "&gt;" value "${value}")
    string(REPLACE "\"" "&quot;" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
