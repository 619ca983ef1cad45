#pragma once
// The word scan that keeps the page away from other database files, native extensions, in-place
// rewrites of the database, files outside the data folder and the connection settings the program
// relies on. It knows nothing of SQL: a forbidden word inside a string literal, a quoted identifier
// or a comment counts too, while a longer word that merely contains one does not.

#include <string_view>

namespace tq::sql {

// True when `query` holds ATTACH, DETACH, VACUUM, LOAD_EXTENSION, TEMP_STORE_DIRECTORY or
// DATA_STORE_DIRECTORY as a whole word, ASCII letter case ignored. Word characters are ASCII letters and digits, "_", "$" and every non-ASCII character.
[[nodiscard]] bool sql_has_forbidden_word(std::string_view query) noexcept;

// True when `query` names JOURNAL_MODE, LOCKING_MODE, QUERY_ONLY, MAX_PAGE_COUNT or HARD_HEAP_LIMIT
// as a whole word (as above) with an "=" or "(" anywhere after it: the form that sets the pragma
// rather than reads it. Each setting would leave the program's own statements failing until it
// restarts, so the page may read them but never change them.
[[nodiscard]] bool sql_sets_fixed_pragma(std::string_view query) noexcept;

}  // namespace tq::sql
