// SPDX-License-Identifier: MIT
// The mouse driver interface, seen through the headless driver's record of calls, and the
// software cursor.
#include "graphics.h"
#include "test_support.h"

using test::pixel;

namespace {

class mouse : public test::fresh_machine {
 protected:
  // These variables are globals of the program and outlive a test, so each test starts them at 0.
  // In particular, a handler address left in the old_mouse variables would change what
  // remove_mouse_handler passes on.
  void SetUp() override {
    fresh_machine::SetUp();
    mouse_x = mouse_y = mouse_status = 0;
    mouse_1 = mouse_2 = mouse_3 = 0;
    old_mouse_offset = old_mouse_segment = old_mouse_mask = 0;
    headless_record_mouse_calls(true);
  }
  // Makes a driver call directly, with bx 0. The interrupt writes its answer into the same
  // registers, so what comes back is the driver's reply, not the arguments.
  static mouse_registers call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
    mouse_registers r{ax, 0, cx, dx, es};
    mouse_interrupt(r);
    return r;
  }
  static std::vector<std::vector<int>> calls() {  // ax, bx, cx, dx, es of each call as made
    std::vector<std::vector<int>> made;
    for (const mouse_call& c : headless_mouse_calls()) {
      made.push_back({c.before.ax, c.before.bx, c.before.cx, c.before.dx, c.before.es});
    }
    return made;
  }
};

TEST_F(mouse, read_mouse_halves_the_column_and_splits_the_button_word) {
  struct read_case {
    uint16_t column, row, buttons;
    int x, y, b1, b2, b3;
  };
  // Columns are halved rounding down, so 639 and 638 both give 319 and 1 gives 0. Bits 0, 1 and 2
  // of the button word go to mouse_1, mouse_2 and mouse_3: 5 gives 1, 0, 1, and 8 sets none of
  // them.
  for (read_case c : {read_case{639, 199, 0, 319, 199, 0, 0, 0}, {638, 0, 1, 319, 0, 1, 0, 0},
                      {1, 5, 5, 0, 5, 1, 0, 1}, {320, 100, 8, 160, 100, 0, 0, 0}, {10, 10, 7, 5, 10, 1, 1, 1},
                      {10, 10, 2, 5, 10, 0, 1, 0}}) {
    // This sets the buttons only. The position comes from driver call 4 on the next line, because
    // headless_set_pointer takes whole pixels and could not reach an odd driver column such as
    // 639.
    headless_set_pointer(0, 0, c.buttons);
    call(4, c.column, c.row);  // the column in half pixels, exactly
    read_mouse();
    EXPECT_EQ((std::vector<int>{mouse_x, mouse_y, mouse_1, mouse_2, mouse_3}),
              (std::vector<int>{c.x, c.y, c.b1, c.b2, c.b3}))
        << c.column << "," << c.row << " buttons " << c.buttons;
  }
  EXPECT_EQ(calls().back(), (std::vector<int>{3, 0, 0, 0, 0}));
}

TEST_F(mouse, the_utilities_pass_columns_to_the_driver_in_half_pixels) {
  // Only columns are doubled: 160 becomes 320 and 319 becomes 638, while rows 100 and 199 pass
  // unchanged.
  position_mouse(160, 100);
  restrict_mouse(0, 0, 319, 199);
  // 259 is 256 + 3, and the driver sees 3: only the low byte of the number reaches it.
  set_mouse(259);
  EXPECT_EQ(calls(), (std::vector<std::vector<int>>{
                         {4, 0, 320, 100, 0}, {7, 0, 0, 638, 0}, {8, 0, 0, 199, 0}, {3, 0, 0, 0, 0}}));
  restrict_mouse(10, 20, 30, 40);
  // The point lies outside columns 10-30 and rows 20-40, so the driver moves it to the nearest
  // corner, (30, 40).
  headless_set_pointer(300, 150, 0);
  read_mouse();
  EXPECT_EQ(mouse_x, 30);  // the driver keeps the pointer in its range
  EXPECT_EQ(mouse_y, 40);
}

int earlier_handler_runs = 0;
void earlier_handler() { ++earlier_handler_runs; }

TEST_F(mouse, install_then_remove_gives_the_driver_back_its_handler_and_mask) {
  uint16_t segment = 0, offset = 0;
  far_address_of(earlier_handler, segment, offset);
  // An earlier handler is put in place first, so that install has a mask and address other than 0
  // to save and remove has something to restore.
  call(0x14, 0x05, offset, segment);
  install_mouse_handler();
  EXPECT_EQ((std::vector<int>{old_mouse_mask, old_mouse_segment, old_mouse_offset}),
            (std::vector<int>{0x05, segment, offset}));
  uint16_t handler_segment = 0, handler_offset = 0;
  far_address_of(mouse_handler, handler_segment, handler_offset);
  EXPECT_EQ(calls().back(), (std::vector<int>{0x14, 0, 0x7F, handler_offset, handler_segment}));
  remove_mouse_handler();
  // Call 0x14 exchanges handlers: it returns the mask and address that were set and installs those
  // it is given. Asking with zeros therefore takes the earlier handler away again, and it has to
  // be installed once more before the press below can reach it.
  const mouse_registers now = call(0x14);
  EXPECT_EQ((std::vector<int>{now.cx, now.es, now.dx}), (std::vector<int>{0x05, segment, offset}));
  earlier_handler_runs = 0;
  call(0x14, 0x05, offset, segment);
  headless_set_pointer(10, 10, 1);  // a press is in the earlier handler's mask
  EXPECT_EQ(earlier_handler_runs, 1);
}

TEST_F(mouse, the_installed_handler_stores_each_event_and_keeps_the_pointer_where_it_is) {
  install_mouse_handler();
  headless_set_pointer(50, 60, 1);
  EXPECT_EQ((std::vector<int>{mouse_x, mouse_y, mouse_1, mouse_status}), (std::vector<int>{50, 60, 1, 1}));
  // The handler answers each event by setting the driver's position to the one it just stored,
  // with the column doubled: 50 becomes 100.
  EXPECT_EQ(calls().back(), (std::vector<int>{4, 0, 100, 60, 0}));
  headless_set_pointer(51, 60, 5);
  // mouse_status keeps the whole button word, 5, while mouse_1 keeps only its bit 0.
  EXPECT_EQ((std::vector<int>{mouse_x, mouse_status, mouse_1}), (std::vector<int>{51, 5, 1}));
}

TEST_F(mouse, events_while_a_colour_upload_is_under_way_change_nothing) {
  install_mouse_handler();
  // The count of driver calls shows that the handler leaves before its own position call, not
  // merely that it skips storing the event.
  const size_t calls_before = headless_mouse_calls().size();
  palette_flag = 1;
  headless_set_pointer(70, 80, 1);
  palette_flag = 0;
  EXPECT_EQ((std::vector<int>{mouse_x, mouse_y, mouse_1}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(headless_mouse_calls().size(), calls_before);
}

TEST_F(mouse, events_while_interrupts_are_masked_come_when_they_are_unmasked) {
  install_mouse_handler();
  disable_interrupts();
  headless_set_pointer(70, 80, 0);
  // A masked event is held back, not lost: the column stays 0 here and becomes 70 once interrupts
  // are enabled, with no further pointer movement.
  EXPECT_EQ(mouse_x, 0);
  enable_interrupts();
  EXPECT_EQ(mouse_x, 70);
}

TEST_F(mouse, remove_without_install_leaves_no_handler) {
  // SetUp left the saved mask and address at 0, so this installs an empty mask and no handler
  // reports the press that follows.
  remove_mouse_handler();
  EXPECT_EQ(calls().back(), (std::vector<int>{0x14, 0, 0, 0, 0}));
  headless_set_pointer(70, 80, 1);
  EXPECT_EQ(mouse_x, 0);
}

class software_cursor : public mouse {
 protected:
  void SetUp() override {
    mouse::SetUp();
    ASSERT_EQ(allocate_memory(), 1);
    // The background runs from 100 to 196, so no screen pixel can be mistaken for the arrow's
    // colours 1 and 7 or for its 0. Since 320 is not a multiple of 97, neighbouring rows differ
    // too, and a background put back one row off would show.
    for (int i = 0; i < screen_size; ++i) screen[i] = static_cast<uint8_t>(100 + i % 97);
  }
  void TearDown() override {
    free_memory();
    mouse::TearDown();
  }
  // Moves the pointer and then reads it, so that mouse_x and mouse_y hold the new place before
  // update_mouse draws.
  void place(uint16_t px, uint16_t py) {
    headless_set_pointer(px, py, 0);
    read_mouse();
  }
};

// The arrow, row by row: 1 edge, 7 band, 0 transparent.
const char* const arrow_rows[16] = {
    "11", "171", "1771", "17771", "171771", "1711771", "17101771", "171001771", "1710001771", "17100111771",
    "171017777771", "17117111111", "17171", "1771", "171", "11"};

// The strings leave out the transparent pixels at a row's right end, so a column past the end of
// its string counts as 0.
uint8_t arrow_at(int c, int r) {
  const std::string row = arrow_rows[r];
  return c < static_cast<int>(row.size()) ? static_cast<uint8_t>(row[c] - '0') : 0;
}

TEST_F(software_cursor, init_mouse_copies_the_arrow_and_reads_the_mouse_without_drawing) {
  const std::vector<uint8_t> before(screen, screen + screen_size);
  headless_set_pointer(33, 44, 1);
  init_mouse();
  // The buffer holds 16 bytes a row: byte 17 is column 1 of row 1, the 7 in "171".
  for (int i = 0; i < cursor_bytes; ++i) ASSERT_EQ(mouse_cursor[i], arrow_at(i % 16, i / 16)) << i;
  EXPECT_EQ((std::vector<int>{mouse_x, mouse_y, mouse_1}), (std::vector<int>{33, 44, 1}));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen));
}

TEST_F(software_cursor, update_draws_the_arrow_over_the_screen_and_hide_puts_it_back) {
  init_mouse();
  const std::vector<uint8_t> before(screen, screen + screen_size);
  // The last two places cut the arrow at the screen's edges: (310, 190) leaves 10 by 10 pixels of
  // it and (319, 199) only its tip.
  for (auto [px, py] : {std::pair{100, 50}, {0, 0}, {310, 190}, {319, 199}}) {
    place(static_cast<uint16_t>(px), static_cast<uint16_t>(py));
    update_mouse();
    int changed = 0;
    for (int sy = 0; sy < 200; ++sy) {
      for (int sx = 0; sx < 320; ++sx) {
        // Column and row within the arrow, negative left of it or above it. With the pointer at
        // (100, 50), screen pixel (101, 51) is column 1, row 1 and must be 7, while a transparent
        // pixel must still show the background.
        const int c = sx - px, r = sy - py;
        const bool arrow = c >= 0 && c < 16 && r >= 0 && r < 16 && arrow_at(c, r) != 0;
        ASSERT_EQ(pixel(sx, sy), arrow ? arrow_at(c, r) : before[320 * sy + sx]) << px << "," << py;
        changed += arrow;
      }
    }
    if (px == 319) {
      EXPECT_EQ(changed, 1);
    }  // only the tip
    hide_mouse();
    // This must hold before the next place is tried, since each round compares with the same copy
    // of the screen.
    ASSERT_TRUE(std::equal(before.begin(), before.end(), screen)) << px << "," << py;
  }
}

TEST_F(software_cursor, moving_one_pixel_per_pass_leaves_no_trace) {
  init_mouse();
  const std::vector<uint8_t> before(screen, screen + screen_size);
  place(0, 0);
  refresh_mouse();
  // One pixel a step makes each arrow overlap the one before, so hide has to put the background
  // back before update draws again; otherwise parts of the old arrow would be kept as background.
  // The row stops at 199 and the column at 319, so the last steps also redraw in one place.
  for (int step = 0; step < 330; ++step) {
    hide_mouse();
    place(static_cast<uint16_t>(std::min(step, 319)), static_cast<uint16_t>(std::min(step, 199)));
    update_mouse();
  }
  hide_mouse();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen));
}

}  // namespace
