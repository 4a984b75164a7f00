// SPDX-License-Identifier: MIT
#include "ranges.h"

#include <algorithm>

namespace {

int anchor = -1;         // the range's start; -1: no range
int end = -1;            // its end, once marked
bool following = false;  // the end is the current glyph: the range is being marked

int range_end(int current) { return following ? current : end; }  // the end, or where it follows

}  // namespace

bool range_chosen() { return anchor >= 0; }
bool range_being_marked() { return following; }
int range_first(int current) { return std::min(anchor, range_end(current)); }
int range_last(int current) { return std::max(anchor, range_end(current)); }

void mark_range(int current) {
  if (!range_chosen()) {
    anchor = current;
    following = true;
  } else if (following) {
    end = current;
    following = false;
  } else {
    drop_range();
  }
}

void extend_range(int start, int code) {
  if (!range_chosen()) anchor = start;
  end = code;
  following = false;
}

void drop_range() {
  anchor = end = -1;
  following = false;
}
