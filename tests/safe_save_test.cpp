// SPDX-License-Identifier: MIT
// The safe save against the world outside: saves cut short by signals, stale temporary files,
// files the user may not write, FIFOs and devices, owners, hard links, and the exit statuses of
// the programs that save.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
using test::numbered_font;
using test::run_editor;
using test::write_file;
namespace fs = std::filesystem;

namespace {

// Checks that a save leaves either the complete old file or the complete new one, whatever
// interrupts it, and that temporary files do not gather in the folder. Some tests run the editor
// or a save in this process, others fork a child that is signalled, killed or short of memory, and
// then look at the files left behind. Several run twice, with named and with unnamed temporary
// files, through the global switch set_unnamed_temporaries. The later tests let another program
// write the file in the middle of a run, by an observer or a step hook, so they need the replay
// script run in this process.
class safe_save : public test::fresh_machine {
 protected:
  void TearDown() override {
    // The switch outlives a test, so it is set back here, where a failed ASSERT cannot skip it.
    set_unnamed_temporaries(true);
    test::fresh_machine::TearDown();
  }
};

std::vector<std::string> temporary_files() {
  std::vector<std::string> names;
  // The iterator promises no order, so compare the result only with lists of at most one name.
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename().string().rfind(".glyph13-", 0) == 0) names.push_back(entry.path().filename());
  }
  return names;
}

// Whether this folder's file system gives unnamed files.
bool unnamed_files_work() {
  // O_TMPFILE makes a file without a name in the folder. It is gone once closed, so the probe
  // leaves nothing behind. File systems without support refuse the open.
  const int descriptor = open(".", O_TMPFILE | O_WRONLY, 0600);
  if (descriptor < 0) return false;
  close(descriptor);
  return true;
}

// A child that starts replacing fnt8x8.fnt, writes half of it, then raises the signal.
pid_t child_interrupted_while_saving(int signal_number, bool unnamed) {
  const pid_t child = fork();
  // The child leaves by _exit, so it does not run the exit handlers or flush the output buffers
  // copied from the parent.
  if (child == 0) {
    set_unnamed_temporaries(unnamed);
    file_stream* file = file_open_replace("fnt8x8.fnt");
    if (file == nullptr) _exit(2);
    // 1024 of the 2048 bytes: enough to tell a half-written file from the old and the new one.
    const std::vector<uint8_t> half(1024, 0xFF);
    file_write(half.data(), 1, half.size(), file);
    raise(signal_number);
    // Reached only if the signal did not end the child. The statuses 0, 2 and 3 then show how far
    // it got.
    _exit(file_commit(file) ? 0 : 3);
  }
  return child;
}

TEST_F(safe_save, sigint_sigterm_and_sighup_during_a_save_leave_no_temporary_file_and_the_old_file) {
  const std::vector<uint8_t> old_font = file_bytes("fnt8x8.fnt");
  for (bool unnamed : {false, true}) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      int status = 0;
      waitpid(child_interrupted_while_saving(signal_number, unnamed), &status, 0);
      // The child has to die of the signal itself, not exit after cleaning up, so that its parent
      // can see why it ended.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number << ", unnamed " << unnamed;
      EXPECT_EQ(temporary_files(), std::vector<std::string>{}) << signal_number << ", unnamed " << unnamed;
      EXPECT_EQ(file_bytes("fnt8x8.fnt"), old_font) << signal_number;
    }
  }
}

// volatile sig_atomic_t is the type a signal handler may write and the normal code read
// afterwards.
volatile sig_atomic_t handled_signal = 0;

TEST_F(safe_save, a_signal_the_program_handles_itself_lets_the_save_finish) {
  const pid_t child = fork();
  if (child == 0) {
    // Set before the save begins, so the save meets a handler that is already there and has to
    // leave it in charge.
    signal(SIGINT, [](int) { handled_signal = 1; });
    set_unnamed_temporaries(false);
    file_stream* file = file_open_replace("fnt8x8.fnt");
    const std::vector<uint8_t> font = numbered_font();
    file_write(font.data(), 1, font.size(), file);
    raise(SIGINT);
    // Status 0 needs both: the commit worked and the program's own handler ran.
    _exit(file_commit(file) && handled_signal == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), numbered_font());
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

TEST_F(safe_save, saves_killed_at_random_moments_leave_whole_files_and_temporary_files_never_pile_up) {
  if (!unnamed_files_work()) GTEST_SKIP() << "this file system refuses O_TMPFILE";
  std::string script;
  // Toggles and palette saves alternate with font saves, so each font save has new contents to
  // write and a kill can strike either file.
  for (int i = 0; i < 400; ++i) script += i % 2 ? "key 115\n" : "key 32\nkey 112\n";
  std::ofstream("saves.txt") << script;
  std::mt19937 random(15);
  for (int trial = 0; trial < 60; ++trial) {
    const pid_t child = fork();
    if (child == 0) {
      execl(GLYPH13_REPLAY, GLYPH13_REPLAY, "saves.txt", "--out", "out", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits 2 to about 22 milliseconds, which spreads the kills over start-up and the saves.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    // SIGKILL cannot be caught, so no clean-up in the program can help here; the order of the file
    // operations has to be enough.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The full size, 256 characters of 8 bytes, shows that no shortened font took the name.
    ASSERT_EQ(file_bytes("fnt8x8.fnt").size(), 2048u) << trial;
    ASSERT_EQ(file_bytes("mode13h.pal").size(), 768u) << trial;
    // Only a kill between naming the complete file and renaming it, some microseconds, leaves
    // one, and the next save removes it: they never pile up.
    ASSERT_LE(temporary_files().size(), 1u) << trial;
  }
  run_editor({'s'});
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

TEST_F(safe_save, a_stale_temporary_file_is_removed_by_the_next_save_and_one_in_use_is_kept) {
  for (bool unnamed : {false, true}) {
    set_unnamed_temporaries(unnamed);
    write_file(".glyph13-Stale1", std::vector<uint8_t>(2048, 1));  // left by a program that died
    write_file(".glyph13-InUse1", std::vector<uint8_t>(2048, 2));
    const int in_use = open(".glyph13-InUse1", O_RDONLY);
    // The lock is what marks a temporary file as in use; otherwise the two files look alike. It
    // belongs to the open descriptor and ends with the close below.
    ASSERT_EQ(flock(in_use, LOCK_EX), 0);
    run_editor({' ', 's'});
    EXPECT_EQ(headless_printed(), "");
    EXPECT_EQ(temporary_files(), std::vector<std::string>{".glyph13-InUse1"}) << unnamed;
    close(in_use);
    fs::remove(".glyph13-InUse1");
  }
}

TEST_F(safe_save, named_temporary_files_where_unnamed_ones_are_refused_keep_every_promise) {
  set_unnamed_temporaries(false);
  ASSERT_EQ(allocate_memory(), 1);
  const std::vector<uint8_t> old_font = numbered_font();
  for (int k = 0; k < 256; ++k) std::fill(font[k], font[k] + 8, 0x3C);
  long k = 0;
  // Makes file operation k fail, counted from 0, and tries the next one in the next round. The
  // loop ends with the first save that needs no more than k operations, so that nothing failed; k
  // is then the number of operations in a full save.
  for (;; ++k) {
    write_file("fnt8x8.fnt", old_font);
    headless_reset();
    headless_fail_file_operation(k);
    const uint8_t result = save(font_file);
    // Checked before the break, so it holds for the successful save as well as the failed ones.
    EXPECT_EQ(temporary_files(), std::vector<std::string>{}) << k;
    if (headless_file_operations() <= k) break;
    // save reports failure as 0, and the old font must still be there whichever step failed.
    EXPECT_EQ(result, 0) << k;
    ASSERT_EQ(file_bytes("fnt8x8.fnt"), old_font) << k;
  }
  EXPECT_EQ(k, 1 + 256 + 4);  // open, each write, flush, sync, close, rename
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), std::vector<uint8_t>(2048, 0x3C));
  free_memory();
}

TEST_F(safe_save, a_file_the_user_may_not_write_is_refused_and_stays_as_it_was) {
  const std::vector<uint8_t> old_font = file_bytes("fnt8x8.fnt"), old_palette = file_bytes("mode13h.pal");
  // Renaming over a file needs write permission on the folder, not on the file, so a save by
  // rename would succeed here. The refusal has to come from a check of the file itself.
  chmod("fnt8x8.fnt", 0444);
  // Run without privileges, because root passes the permission checks.
  EXPECT_EQ(test::printed_by_unprivileged_run(folder_, {' ', 's'}), "Unable to open fnt8x8.fnt for write.\n");
  chmod("mode13h.pal", 0);
  // The palette cannot be read at start-up either, and x is used up by the wait after that
  // message. Only p reaches the editor as a command.
  EXPECT_EQ(test::printed_by_unprivileged_run(folder_, {'x', 'p'}),
            "Unable to open mode13h.pal for read.\nUnable to open palette file for write.");
  chmod("mode13h.pal", 0644);  // for the test to read it back, as a user other than root too
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), old_font);
  EXPECT_EQ(file_bytes("mode13h.pal"), old_palette);
  EXPECT_EQ(temporary_files(), std::vector<std::string>{});
}

TEST_F(safe_save, root_still_writes_a_write_protected_file_and_keeps_its_mode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  chmod("fnt8x8.fnt", 0444);
  run_editor({' ', 's'});
  EXPECT_EQ(headless_printed(), "");
  EXPECT_NE(file_bytes("fnt8x8.fnt"), file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"));
  struct stat info;
  ASSERT_EQ(stat("fnt8x8.fnt", &info), 0);
  // The mask drops the file type bits and keeps the permissions. The save puts a new file in
  // place, so the old mode has to be carried over to it.
  EXPECT_EQ(info.st_mode & 07777, 0444u);
}

TEST_F(safe_save, a_save_as_root_keeps_the_owner_and_group_of_the_users_file) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  for (bool unnamed : {false, true}) {
    set_unnamed_temporaries(unnamed);
    // Owner and group are different numbers, so a mix-up of the two would show. A file made by
    // root would belong to root unless the save hands it over.
    ASSERT_EQ(chown("fnt8x8.fnt", 65534, 65533), 0);
    chmod("fnt8x8.fnt", 0640);
    run_editor({' ', 's'});
    struct stat info;
    ASSERT_EQ(stat("fnt8x8.fnt", &info), 0);
    EXPECT_EQ(info.st_uid, 65534u) << unnamed;
    EXPECT_EQ(info.st_gid, 65533u) << unnamed;
    EXPECT_EQ(info.st_mode & 07777, 0640u) << unnamed;
  }
}

TEST_F(safe_save, a_fifo_or_device_of_the_files_name_is_never_read_or_written) {
  fs::remove("mode13h.pal");
  ASSERT_EQ(mkfifo("mode13h.pal", 0644), 0);  // no writer: a blocking open would wait for ever
  run_editor({'x', 'p'});
  EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\nUnable to open palette file for write.");
  // The refused save must not have put an ordinary file in the FIFO's place.
  EXPECT_TRUE(fs::is_fifo("mode13h.pal"));
  fs::remove("mode13h.pal");
  // Opening a link opens its target, so it is the target's type that counts. Afterwards both the
  // link and the device must still be there.
  fs::create_symlink("/dev/null", "mode13h.pal");
  headless_reset();
  run_editor({'x', 'p'});
  EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\nUnable to open palette file for write.");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink("mode13h.pal"));
  EXPECT_EQ(fs::read_symlink("mode13h.pal"), "/dev/null");
  fs::remove("fnt8x8.fnt");
  fs::create_symlink("/dev/null", "fnt8x8.fnt");
  headless_reset();
  // No keys are needed: a font that cannot be read ends the start-up, while a missing palette only
  // leads to a message and a wait.
  run_editor({});
  EXPECT_EQ(headless_printed(), "Unable to open fnt8x8.fnt for read.\n");
}

TEST_F(safe_save, a_save_through_a_hard_link_leaves_the_other_name_on_the_old_contents) {
  const std::vector<uint8_t> old_font = file_bytes("fnt8x8.fnt");
  // Both names lead to one file. Writing in place would change both; putting a new file under
  // fnt8x8.fnt parts them.
  fs::create_hard_link("fnt8x8.fnt", "other.fnt");
  run_editor({' ', 's'});
  EXPECT_NE(file_bytes("fnt8x8.fnt"), old_font);
  EXPECT_EQ(file_bytes("other.fnt"), old_font);
}

// ---- Two editors in one folder ----

const char* changed_file = "fnt8x8.fnt";
bool other_program_wrote = false;

// Another program writes the file once the editor has started.
void other_program_writes(const replay_answer&) {
  // The observer can be called many times in a run. Writing once leaves a single change to be
  // found, and run_script clears the flag for the next run.
  if (other_program_wrote) return;
  // The size fits the kind of file, 2048 for a font and 768 for a palette; the 9s make its
  // contents easy to recognise.
  write_file(changed_file, std::vector<uint8_t>(std::string(changed_file) == "fnt8x8.fnt" ? 2048 : 768, 9));
  other_program_wrote = true;
}

int run_script(const std::string& script, replay_observer watch, replay_mode mode) {
  std::string error;
  // Returns -1 for a script that cannot be read, so that it cannot pass for a run's own status.
  if (!read_replay_script(script, error)) return -1;
  fs::create_directories("out");
  other_program_wrote = false;
  return run_replay_script("out", watch, mode);
}

// The frame of "File changed on disk. Overwrite? (y/n)", as wide as the picture, in a dump.
bool overwrite_question_shown(const std::string& dump) {
  const std::vector<uint8_t> raw = file_bytes("out/" + dump + ".raw");
  // Looks at both ends of the top line and the middle of the bottom line. Rows 84 to 115 are 32
  // rows with 84 above and 84 below. The size test comes first, so a missing dump gives false
  // instead of a read past the end.
  return raw.size() > 64000 && raw[320 * 84] == 7 && raw[320 * 84 + 319] == 7 && raw[320 * 115 + 160] == 7;
}

TEST_F(safe_save, in_the_extended_mode_a_save_over_another_programs_change_asks_first) {
  struct answer_case {
    const char* file;
    const char* key;  // the command that saves
    const char* answer;
    bool overwritten;
  };
  for (answer_case c : {answer_case{"fnt8x8.fnt", "key 32\nkey 115", "key 121", true}, {"fnt8x8.fnt", "key 32\nkey 115", "key 110", false},
                        {"fnt8x8.fnt", "key 32\nkey 115", "key 27", false}, {"mode13h.pal", "mouse 140 150 1\npasses 1\nmouse 140 150\nkey 112", "key 121", true},
                        {"mode13h.pal", "mouse 140 150 1\npasses 1\nmouse 140 150\nkey 112", "key 110", false}}) {
    // Each case starts from the default files, since an earlier one may have left 9s or a saved
    // change.
    write_file("fnt8x8.fnt", file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"));
    write_file("mode13h.pal", file_bytes(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal"));
    changed_file = c.file;
    // The dump stands between the save and the answer, so it catches the question while it is
    // open.
    const std::string script = std::string(c.key) + "\ndump asked\n" + c.answer + "\n";
    EXPECT_EQ(run_script(script, other_program_writes, replay_extended), 0) << c.file << " " << c.answer;
    EXPECT_TRUE(overwrite_question_shown("asked")) << c.file << " " << c.answer;
    const std::vector<uint8_t> now = file_bytes(c.file);
    // The file still holds nothing but 9s exactly when the answer kept the other program's
    // version.
    EXPECT_EQ(now == std::vector<uint8_t>(now.size(), 9), !c.overwritten) << c.file << " " << c.answer;
  }
}

TEST_F(safe_save, an_unchanged_file_is_saved_without_a_question_and_the_classic_mode_never_asks) {
  EXPECT_EQ(run_script("key 32\nkey 115\ndump saved\n", nullptr, replay_extended), 0);
  EXPECT_FALSE(overwrite_question_shown("saved"));
  EXPECT_NE(file_bytes("fnt8x8.fnt"), file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"));
  changed_file = "fnt8x8.fnt";
  EXPECT_EQ(run_script("key 32\nkey 115\ndump saved\n", other_program_writes, replay_classic), 0);
  // Without this the missing question would prove nothing, as there might have been no change to
  // ask about.
  EXPECT_TRUE(other_program_wrote);
  EXPECT_FALSE(overwrite_question_shown("saved"));
  EXPECT_NE(file_bytes("fnt8x8.fnt"), std::vector<uint8_t>(2048, 9));  // the last save wins, as it always did
}

// ---- Exit statuses ----

TEST_F(safe_save, the_editor_exits_1_when_its_start_up_fails) {
  fs::remove("fnt8x8.fnt");
  // exec puts the editor in the shell's place, so the status is the editor's own. Both output
  // streams go to one file.
  const std::string command = std::string("exec ") + GLYPH13_EDITOR + " > printed.txt 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::vector<uint8_t> printed = file_bytes("printed.txt");
  EXPECT_EQ(std::string(printed.begin(), printed.end()), "Unable to open fnt8x8.fnt for read.\n");
}

TEST_F(safe_save, a_failed_start_up_is_exit_status_1_and_the_replay_runner_passes_it_on) {
  EXPECT_EQ(test::run_replay("key 32\n").status, 0);
  fs::remove("fnt8x8.fnt");
  const test::replay_result r = test::run_replay("key 32\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Unable to open fnt8x8.fnt for read.\n");
  // The font is still missing here, so status 2 also shows that the script is read before the
  // editor starts.
  EXPECT_EQ(test::run_replay("key 300\n").status, 2);  // a script it cannot read stays 2
}

TEST_F(safe_save, a_dump_that_cannot_be_written_leaves_no_part_of_it) {
  // A folder cannot be replaced by a file, so the PNG fails at its final name.
  fs::create_directories("out/picture.png");  // in the way of the PNG
  const test::replay_result r = test::run_replay("dump picture\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "glyph13-replay: cannot write out/picture.png\n");
  // A file system that is full after 1 KiB: the PNG is never there in part.
  fs::remove_all("out");
  // A write past the size limit raises SIGXFSZ, which would kill the program. Ignoring it, a
  // setting the started program inherits, turns that into a failed write the program has to
  // handle.
  const test::replay_result full = test::run_replay("dump picture\n", "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(full.status, 1);
  EXPECT_FALSE(fs::exists("out/picture.png"));
  // Whatever is left in the folder counts as a failure, so a forgotten temporary file or a lone
  // raw dump is caught too.
  for (const auto& entry : fs::directory_iterator("out")) ADD_FAILURE() << entry.path();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Every memory limit from where the program can be loaded upwards: the run ends normally, or
// with one line saying memory ran out, never with an abort.
TEST_F(safe_save, the_replay_runner_short_of_memory_says_so_in_one_line) {
  if (sanitized) GTEST_SKIP() << "the sanitizers need more address space than any limit here";
  std::ofstream("script.txt") << "key 32\nkey 115\n";
  int runs = 0;
  // 353 limits, from 2 to 24 MiB in steps of 64 KiB, so that memory runs out at many different
  // points of the run.
  for (rlim_t kib = 2048; kib <= 24576; kib += 64) {
    const test::child_result r = test::run_in_child([kib](int out) {
      // Error output goes to the parent's text, where the one-line message is compared.
      dup2(out, 2);
      const rlimit limit{kib * 1024, kib * 1024};
      // Set in the child, so the test program keeps its own memory. The limit stays in force
      // across execl.
      setrlimit(RLIMIT_AS, &limit);
      execl(GLYPH13_REPLAY, GLYPH13_REPLAY, "script.txt", "--out", "out", static_cast<char*>(nullptr));
      _exit(127);
    });
    // Just past the limits where the loader cannot map the program at all (status 127), the loader
    // itself may die mapping it, before any code of ours runs and with nothing said.
    if (!WIFEXITED(r.status) && runs == 0 && r.text.empty()) continue;
    ASSERT_TRUE(WIFEXITED(r.status)) << kib << " KiB: " << r.text;
    if (WEXITSTATUS(r.status) == 127) continue;  // the loader could not map the program at all
    // Counts the limits at which the program itself got to run, so that the last check can refuse
    // a test in which it never started.
    ++runs;
    if (WEXITSTATUS(r.status) == 0) continue;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << kib << " KiB: " << r.text;
    EXPECT_TRUE(r.text == "glyph13-replay: out of memory\n" || r.text == "error allocating font pointers\n")
        << kib << " KiB: " << r.text;
  }
  EXPECT_GT(runs, 0);
}

}  // namespace

// ---- Another program's write during a save ----

namespace {

// The step at which the other program strikes; the test sets it for each case and clears the flag
// beside it.
glyph13::replace_step write_at = glyph13::replace_step::before_rename;
bool wrote_at_step = false;

// Another program writes the target at the step of the first save, once.
void another_program_at_step(glyph13::replace_step step, const char* target) {
  // The flag keeps the second save free of interference, so that save meets a file changed before
  // it began.
  if (step != write_at || wrote_at_step) return;
  write_file(target, std::vector<uint8_t>(2048, 9));
  wrote_at_step = true;
}

}  // namespace

TEST_F(safe_save, another_programs_write_between_the_check_and_the_rename_or_just_after_it_is_never_overwritten_unasked) {
  struct step_case {
    glyph13::replace_step step;
    const char* printed;  // by the first save
  };
  for (step_case c : {step_case{glyph13::replace_step::before_rename,
                                "fnt8x8.fnt: changed on disk during the save; the other program's file is kept\n"},
                      {glyph13::replace_step::after_rename, ""}}) {
    write_file("fnt8x8.fnt", file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"));
    write_at = c.step;
    wrote_at_step = false;
    // The hook is global. It is taken out right after the run, before any check, so it cannot act
    // in a later test.
    glyph13::set_replace_step_hook(another_program_at_step);
    // The second save finds the other program's file and asks; n keeps it.
    const int status = run_script("key 32\nkey 115\nkey 32\nkey 115\ndump asked\nkey 110\n", nullptr, replay_extended);
    glyph13::set_replace_step_hook(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(wrote_at_step);
    EXPECT_NE(headless_printed().find(c.printed), std::string::npos) << headless_printed();
    EXPECT_TRUE(overwrite_question_shown("asked")) << static_cast<int>(c.step);
    // The 9s must survive both saves: the first may not overwrite them unasked, and the second was
    // told not to.
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), std::vector<uint8_t>(2048, 9)) << static_cast<int>(c.step);
  }
}

TEST_F(safe_save, a_killed_saves_temporary_file_is_removed_at_the_next_start_in_both_modes_and_a_live_ones_stays) {
  for (replay_mode mode : {replay_classic, replay_extended}) {
    // No process holds a lock on this one, which makes it a leftover; the next file is locked and
    // must stay.
    write_file(".glyph13-Killed", std::vector<uint8_t>(100, 1));
    write_file(".glyph13-InUse1", std::vector<uint8_t>(100, 2));
    const int in_use = open(".glyph13-InUse1", O_RDONLY);
    ASSERT_EQ(flock(in_use, LOCK_EX), 0);
    // The script only toggles a pixel, so the removal has to come from the start-up and not from a
    // save.
    EXPECT_EQ(run_script("key 32\n", nullptr, mode), 0);  // no save
    EXPECT_EQ(temporary_files(), std::vector<std::string>{".glyph13-InUse1"}) << mode;
    close(in_use);
    fs::remove(".glyph13-InUse1");
  }
  fs::create_directory("sub");
  ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt sub/font.psf").status, 0);
  write_file("sub/.glyph13-Killed", std::vector<uint8_t>(100, 1));
  std::string error;
  ASSERT_TRUE(read_replay_script("key 32\n", error));
  // The font is opened from another folder, so the clean-up has to look where that file is and not
  // just in the current folder.
  EXPECT_EQ(run_replay_script("out", nullptr, replay_extended, "sub/font.psf"), 0);
  EXPECT_FALSE(fs::exists("sub/.glyph13-Killed")) << "the folder of a file opened by name";
}
