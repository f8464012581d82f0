#pragma once
// What is said for the signs inside an e-mail or web address or a file name ("kontakt@firma.pl" is
// "kontakt małpa firma kropka pl"), and the endings that make a dotted word such a name.

#include <array>
#include <iterator>
#include <string_view>

#include "normalize/cp1250.h"

namespace mowa::normalize {

struct AddressSign {
    char sign;
    Word words;
};

// clang-format off
inline constexpr AddressSign addressSigns[] = {
    {'@', "małpa"},
    {'.', "kropka"},
    {'-', "myślnik"},
    {'_', "podkreślnik"},
    {'/', "ukośnik"},
    {':', "dwukropek"},
    {'~', "tylda"},
    {'?', "znak zapytania"},
    {'=', "równa się"},
    {'&', "et"},
    {'#', "kratka"},
    {'+', "plus"},
    {'%', "procent"},
};
// clang-format on

// The row of addressSigns for each byte; -1 for none.
inline constexpr auto addressSignRows = [] {
    std::array<signed char, 256> rows{};
    for (auto& row : rows) row = -1;
    for (std::size_t i = 0; i < std::size(addressSigns); ++i)
        rows[static_cast<unsigned char>(addressSigns[i].sign)] = static_cast<signed char>(i);
    return rows;
}();

// "www" is said letter by letter, the way Polish names its letters.
inline constexpr Word wwwWord = "wu wu wu";
inline constexpr std::string_view wwwLetters = "www";

// The beginnings of a web address that are not said.
inline constexpr std::string_view unsaidSchemes[] = {"https://", "http://", "ftp://"};

// A word, a dot and one of these (and nothing more of letters) is a file name or a host name:
// "raport.pdf", "sejm.gov.pl". The list holds file types and the top-level domains of the web.
// clang-format off
inline constexpr std::string_view nameEndings[] = {
    // files
    "pdf", "txt", "doc", "docx", "odt", "ods", "xls", "xlsx", "ppt", "pptx", "rtf", "csv", "xml",
    "html", "htm", "php", "js", "css", "json", "jpg", "jpeg", "png", "gif", "svg", "bmp", "tif",
    "tiff", "mp3", "mp4", "avi", "mkv", "wav", "ogg", "flac", "zip", "gz", "tgz", "bz2", "xz",
    "tar", "rar", "deb", "rpm", "exe", "iso", "conf", "cfg", "ini", "log", "sh", "py", "c", "h",
    "cpp", "so", "pho", "md",
    // top-level domains
    "pl", "com", "org", "net", "gov", "edu", "eu", "info", "io", "de", "uk", "fr", "cz", "ru",
};
// clang-format on

}  // namespace mowa::normalize
