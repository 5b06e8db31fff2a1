#pragma once

#include <cstdint>
#include <string_view>

namespace quillo::social {

// The promotion level, 1 to 10, that the word-stack score earns.
int PromotionLevel(std::int32_t word_stack_score);

// The nickname of a promotion level (1-10; others clamp).
std::string_view PromotionNickname(int level);

}  // namespace quillo::social
