#pragma once
// The praise words both perfection ratings give out, in turn.
#include <string>
#include <vector>

// "Perfect", "Awesome", ... "Glorious": thirteen words, index 0 to 12.
const std::vector<std::string>& PraiseWords();

// The word at `index` in `texts`, advancing `index` to the next one (after the last: the first).
// An index that no longer fits the list starts over at the first word.
std::string TakePraiseWord(const std::vector<std::string>& texts, int& index);
