// The file routines under hostile conditions: what reading admits, and how writing treats links,
// devices, FIFOs, the input, long names, failures and cancels.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>
#include <algorithm>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "platform/picture_file.h"
#include "platform/status.h"
#include "platform/stop_request.h"
#include "platform/stream.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

// A fresh, empty folder for one test.
class FileIo : public ::testing::Test {
 protected:
  // Clears the folder before the test and not after it, so what a run leaves can still be looked
  // at. An empty MORAVANE_TEST_OUTPUT counts as unset. The test's own name is part of the path,
  // which keeps the tests of this fixture out of each other's files.
  void SetUp() override {
    const char* env = std::getenv("MORAVANE_TEST_OUTPUT");
    fs::path base = env != nullptr && *env != '\0' ? fs::path(env) : fs::temp_directory_path() / "moravane-test-output";
    Dir_ = base / "platform" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
  }
  std::string At(const std::string& name) const { return (Dir_ / name).string(); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends. A file
  // that exists is truncated and keeps its permissions, and a link is followed.
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Gives an empty string for a file that cannot be opened. On a FIFO it waits for a writer and
  // then reads until the last writer has closed.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder, so that a test can see that no temporary file was left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir_)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order; sorting lets the tests compare with a fixed
    // list. Names that begin with a dot are listed too, so a hidden temporary file would show.
    std::sort(names.begin(), names.end());
    return names;
  }
  static TBytes Bytes(const std::string& text) { return TBytes(text.begin(), text.end()); }
  // The writer holds its own copy of the text, because it runs after this function has returned.
  static TOutputWriter Text(std::string text) {
    return [text](TStream& out) -> TResult<void> {
      out.Write(text.data(), text.size());
      return {};
    };
  }

  fs::path Dir_;
};

TEST_F(FileIo, InputsMustBeRegularFilesAndNeverBlock) {
  Put(At("map.lem"), "12345");
  auto ok = ReadInputFile(At("map.lem"), 100);
  ASSERT_TRUE(ok) << ok.Error().Message();
  EXPECT_EQ(ok.Value().size(), 5u);

  // A plain open for reading would wait here for a writer, and this test never starts one.
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  struct TCase {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {At("fifo"), "fifo: is a FIFO, not a regular file"},  // would block forever if opened plainly
      {Dir_.string(), "is a folder, not a file"},
      {"/dev/null", "/dev/null: is a character device, not a regular file"},
      {At("missing"), "missing: cannot open the file: No such file or directory"},
      {At("map.lem"), "map.lem: the file has 5 bytes, more than the 4 it may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // The read runs on its own thread, so that the wait below can tell a blocked read from a
    // refusal. For the regular file the limit is 4, one less than its 5 bytes; the other paths
    // must be refused whatever the limit.
    auto r = std::async(std::launch::async, [&] { return ReadInputFile(c.Path, c.Path == At("map.lem") ? 4 : 100); });
    ASSERT_EQ(r.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto result = r.get();
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().Message().find(c.Reason), std::string::npos) << result.Error().Message();
  }
  EXPECT_FALSE(IsReadableFile(At("fifo")));
  EXPECT_TRUE(IsReadableFile(At("map.lem")));
}

TEST_F(FileIo, ALookAheadReadsAtItsOffsetAndLeavesTheStreamWhereItWasUntilItIsMoved) {
  Put(At("in.lem"), "0123456789");
  auto file = OpenInputFile(At("in.lem"));
  ASSERT_TRUE(file);
  TMemoryStream memory(Bytes("0123456789"));
  // A stream on a file and one in memory have to behave alike, so both go through the same steps.
  for (TStream* stream : {static_cast<TStream*>(file.Value().get()), static_cast<TStream*>(&memory)}) {
    char first[3] = {};
    ASSERT_TRUE(stream->ReadExact(first, 2));
    struct TCase {
      std::int64_t Offset;
      std::size_t Asked;
      std::string Got;
    } cases[] = {{0, 3, "012"}, {7, 10, "789"}, {10, 4, ""}, {25, 4, ""}, {-1, 4, ""}};
    for (const TCase& c : cases) {
      char got[16] = {};
      const std::size_t n = stream->ReadAt(c.Offset, got, c.Asked);
      EXPECT_EQ(std::string(got, n), c.Got) << "at " << c.Offset;
    }
    // Two bytes were read before the look-aheads, and none of them may have moved the position.
    // The next ordinary read therefore yields "23".
    EXPECT_EQ(stream->Position(), 2);
    char next[3] = {};
    ASSERT_TRUE(stream->ReadExact(next, 2));
    EXPECT_EQ(std::string(next), "23");
    // Past what was read ahead, and back.
    EXPECT_FALSE(stream->SeekTo(-1));
    ASSERT_TRUE(stream->SeekTo(7));
    EXPECT_EQ(stream->Position(), 7);
    ASSERT_TRUE(stream->ReadExact(next, 2));
    EXPECT_EQ(std::string(next), "78");
    // Going back must yield the earlier bytes again, so a stream that buffers cannot simply carry
    // on from what it holds.
    ASSERT_TRUE(stream->SeekTo(1));
    ASSERT_TRUE(stream->ReadExact(next, 2));
    EXPECT_EQ(std::string(next), "12");
  }
}

TEST_F(FileIo, ANewFileAppearsWholeAndNothingElseIsLeft) {
  ASSERT_TRUE(WriteOutputFile(At("out.bmp"), Bytes("picture")));
  EXPECT_EQ(Get(At("out.bmp")), "picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bmp"});
  // New files get the usual permissions, not a temporary file's 0600: 0666 less the umask, here
  // one that lets a narrower mode than 0666 show.
  const mode_t mask = ::umask(002);
  // The result is kept and looked at only after the old mask is back: the umask belongs to the
  // whole process, and a failed ASSERT would leave the test at once.
  const TResult<void> written = WriteOutputFile(At("open.bmp"), Bytes("picture"));
  ::umask(mask);
  ASSERT_TRUE(written);
  // 0666 without the bits of 002 is 0664. A writer that kept to 0600 or to a fixed 0644 would fail
  // here.
  EXPECT_EQ(fs::status(At("open.bmp")).permissions(), static_cast<fs::perms>(0664));
}

TEST_F(FileIo, AReplacedFileKeepsItsPermissions) {
  Put(At("out.bmp"), "old");
  // 0640 is not what a new file gets under the common umask of 022, which is 0644, so finding it
  // afterwards shows that the mode came from the old file.
  fs::permissions(At("out.bmp"), static_cast<fs::perms>(0640));
  ASSERT_TRUE(WriteOutputFile(At("out.bmp"), Bytes("new")));
  EXPECT_EQ(Get(At("out.bmp")), "new");
  EXPECT_EQ(fs::status(At("out.bmp")).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(FileIo, APlantedTemporaryNameIsNeverFollowed) {
  // Someone who may write the folder plants the names an output used to go through.
  Put(At("victim"), "precious");
  fs::create_symlink(At("victim"), At("out.bmp.part"));
  fs::create_symlink(At("victim"), At(".out.bmp.tmp"));
  ASSERT_TRUE(WriteOutputFile(At("out.bmp"), Bytes("picture")));
  EXPECT_EQ(Get(At("victim")), "precious");
  EXPECT_EQ(Get(At("out.bmp")), "picture");
  // Both links are still there under their own names: the writer neither used them nor cleared
  // them away, and its own temporary file is gone.
  EXPECT_EQ(Names(), (std::vector<std::string>{".out.bmp.tmp", "out.bmp", "out.bmp.part", "victim"}));
}

TEST_F(FileIo, ALinkIsWrittenThroughAndStaysALink) {
  Put(At("real.bmp"), "old");
  // A relative link is resolved from the folder it lies in, not from the working directory, so the
  // writer has to find real.bmp beside the link.
  fs::create_symlink("real.bmp", At("link.bmp"));
  ASSERT_TRUE(WriteOutputFile(At("link.bmp"), Bytes("new")));
  EXPECT_TRUE(fs::is_symlink(At("link.bmp")));
  EXPECT_EQ(Get(At("real.bmp")), "new");

  fs::create_symlink(At("nowhere.bmp"), At("dangling.bmp"));
  auto r = WriteOutputFile(At("dangling.bmp"), Bytes("new"));
  ASSERT_FALSE(r);
  EXPECT_NE(r.Error().Message().find("dangling.bmp: is a link to a file that does not exist"), std::string::npos);
  // Opening the dangling link for writing with creation allowed would have made this file.
  EXPECT_FALSE(fs::exists(At("nowhere.bmp")));
}

TEST_F(FileIo, DevicesAndFifosAreWrittenDirectlyAndNeverReplaced) {
  ASSERT_TRUE(WriteOutputFile("/dev/null", Bytes("picture")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // Every write to /dev/full fails for want of space, which shows that an error in writing reaches
  // the caller with the system's own text.
  auto full = WriteOutputFile("/dev/full", Bytes("picture"));
  ASSERT_FALSE(full);
  EXPECT_EQ(full.Error().Message(), "/dev/full: No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  // A copy of /dev/full: a device node in an ordinary folder (making one needs root).
  if (::mknod(At("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    // In an ordinary folder a temporary file and a rename would succeed and put a plain file where
    // the device was. The failure shows that the data went to the device itself.
    EXPECT_FALSE(WriteOutputFile(At("full"), Bytes("picture")));
    EXPECT_TRUE(fs::is_character_file(At("full")));
  }

  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  // With no reader, a blocking open for writing would wait without end; the writer has to report
  // this case instead.
  auto lonely = WriteOutputFile(At("fifo"), Bytes("picture"));
  ASSERT_FALSE(lonely);
  EXPECT_NE(lonely.Error().Message().find("is a FIFO that no program reads from"), std::string::npos);
  // Get runs on another thread because opening the FIFO for reading waits until a writer opens it,
  // which is the loop below.
  auto reader = std::async(std::launch::async, [&] { return Get(At("fifo")); });
  // The reader opens the FIFO at some point; until it has, the write is refused, then it succeeds.
  TResult<void> written = TError::Failure("not yet");
  // Up to 2000 tries with 5 ms between them give the reader at least 10 seconds to arrive.
  for (int i = 0; i < 2000 && !written; ++i) {
    written = WriteOutputFile(At("fifo"), Bytes("picture"));
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(written) << written.Error().Message();
  // The reader returns only at end of file, so this also needs the writer to have closed the FIFO.
  EXPECT_EQ(reader.get(), "picture");
  EXPECT_TRUE(fs::is_fifo(At("fifo")));

  auto folder = WriteOutputFile(Dir_.string(), Bytes("picture"));
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.Error().Message().find("is a folder, not a file"), std::string::npos);
}

TEST_F(FileIo, ADescriptorsNameIsWrittenWhenItLeadsToAPipe) {
  // /dev/stdout of a command in a pipeline is /proc/self/fd/1, a link to "pipe:[N]", which no
  // path names.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  int socketEnds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, socketEnds), 0);
  // The file is created and then removed while its descriptor stays open, so the name under
  // /proc/self/fd leads to a file that no folder lists any more.
  const int deleted = ::open(At("gone").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(deleted, 0);
  fs::remove(At("gone"));
  auto name = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
  struct TCase {
    std::string Path;
    std::string Refusal;  // empty: written
  } cases[] = {
      {name(pipeEnds[1]), ""},
      {name(socketEnds[0]), "is a socket, not a regular file"},
      {name(deleted), "is a link to a file that does not exist"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    auto r = WriteOutputFile(c.Path, Bytes("picture"));
    if (c.Refusal.empty()) {
      ASSERT_TRUE(r) << r.Error().Message();
      char got[16] = {};
      // The 7 bytes of "picture" fit into the pipe's buffer, so the write could finish before this
      // read and no second thread is needed.
      EXPECT_EQ(::read(pipeEnds[0], got, sizeof got), 7);
      EXPECT_EQ(std::string(got), "picture");
    } else {
      ASSERT_FALSE(r);
      EXPECT_NE(r.Error().Message().find(c.Refusal), std::string::npos) << r.Error().Message();
    }
  }
  for (int fd : {pipeEnds[0], pipeEnds[1], socketEnds[0], socketEnds[1], deleted}) ::close(fd);
  // Neither the pipe nor the refused names may have led to a file here, and the deleted one must
  // not have come back.
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileIo, AStopRequestEndsTheWritingAndNothingIsPutInPlace) {
  // The signal comes as the writer writes (into a temporary file beside the target), before the
  // writing begins, or while a FIFO's reader that never reads holds the writing up.
  Put(At("old.bmp"), "old");
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer. The descriptor gives the FIFO a reader,
  // so the writer can open it, but nothing is read from it and the pipe fills up.
  const int reader = ::open(At("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // True once less than a page (4096 bytes) of room is left. With a pipe of 65536 bytes that means
  // more than 61440 bytes held, when a writer with more to send is held up or about to be.
  auto pipeFull = [&] {
    int held = 0;
    return ::ioctl(reader, FIONREAD, &held) == 0 && held > ::fcntl(reader, F_GETPIPE_SZ) - 4096;
  };
  // One mebibyte, written twice, is far more than a pipe holds by default, so the FIFO case has to
  // stall.
  const TBytes large(std::size_t{1} << 20, 'p');
  struct TCase {
    const char* Name;
    enum { DuringWrite, Before, WhileWaiting } When;
  } cases[] = {
      {"new.bmp", TCase::DuringWrite}, {"old.bmp", TCase::DuringWrite}, {"new.bmp", TCase::Before},
      {"fifo", TCase::WhileWaiting},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.When));
    // It has to stand before a signal is raised, as SIGTERM and SIGHUP end the process by default.
    // Declared ahead of the future, it also outlives it: the future's destructor waits for the
    // writer while the guard is still in force.
    TStopSignalGuard guard;
    if (c.When == TCase::Before) std::raise(SIGHUP);
    auto writing = std::async(std::launch::async, [&] {
      return WriteOutputFile(At(c.Name), [&](TStream& out) -> TResult<void> {
        out.Write(large.data(), large.size());
        // Raised between the two writes, when half of the data has been handed over and half is
        // still to come.
        if (c.When == TCase::DuringWrite) std::raise(SIGTERM);
        out.Write(large.data(), large.size());
        return {};
      });
    });
    if (c.When == TCase::WhileWaiting) {
      // The second condition ends the loop if the writer returns early; the checks below then
      // report it, where waiting for a full pipe alone would never end.
      while (!pipeFull() && writing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      }
      std::raise(SIGTERM);
    }
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the writer still waits";
    TResult<void> r = writing.get();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.Error().IsCancelled()) << r.Error().Message();
    // The same list fits every case: new.bmp has not appeared, and no temporary file stands beside
    // the targets.
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "old.bmp"}));
    EXPECT_EQ(Get(At("old.bmp")), "old");
  }
  ::close(reader);
}

TEST_F(FileIo, TheInputIsNeverAnOutput) {
  Put(At("map.lem"), "map");
  fs::create_symlink("map.lem", At("alias.lem"));
  fs::create_hard_link(At("map.lem"), At("hard.lem"));
  TOutputOptions options;
  options.Inputs = IdentifyInputs({At("map.lem")});
  // The same file under three names: its own, a symbolic link and a hard link. Comparing paths
  // would miss the last two, and resolving links would still miss the hard one, which shares only
  // the file's identity.
  for (const char* name : {"map.lem", "alias.lem", "hard.lem"}) {
    SCOPED_TRACE(name);
    auto r = WriteOutputFile(At(name), Bytes("picture"), options);
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().Message().find("is a file this run reads from"), std::string::npos);
  }
  EXPECT_EQ(Get(At("map.lem")), "map");
}

TEST_F(FileIo, ALongNameStillGetsATemporaryFile) {
  // Only 3 characters are left below the limit, so a temporary name made by adding a longer ending
  // to the whole target name could not be created.
  const std::string name = std::string(248, 'n') + ".bmp";  // 252 characters, within the 255 allowed
  ASSERT_TRUE(WriteOutputFile(At(name), Bytes("picture"))) << "a temporary name must fit the limit";
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

TEST_F(FileIo, AFailedOrCancelledWriteLeavesTheTargetAsItWas) {
  Put(At("out.bmp"), "old");
  for (const TError& e : {TError::Failure("encoding failed"), TError::Cancel("saving was cancelled")}) {
    auto r = WriteOutputFile(At("out.bmp"), [&](TStream& out) -> TResult<void> {
      // Something is written before the error, so there is unfinished output to throw away.
      out.Write("half", 4);
      return e;
    });
    ASSERT_FALSE(r);
    // The writer's own kind of error has to come through, so that a caller can tell a cancel from
    // a failure.
    EXPECT_EQ(r.Error().Kind, e.Kind);
    EXPECT_EQ(Get(At("out.bmp")), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bmp"});
  }
}

TEST_F(FileIo, ABatchIsPutInPlaceWhole) {
  Put(At("map.lem"), "old map");
  fs::permissions(At("map.lem"), static_cast<fs::perms>(0640));
  // One target exists and the other is new, so the batch both replaces and creates; the replaced
  // map must keep its 0640.
  auto r = WriteOutputFiles({{At("map.lem"), Text("new map")}, {At("map.bmp"), Text("picture")}});
  ASSERT_TRUE(r) << r.Error().Message();
  EXPECT_EQ(Get(At("map.lem")), "new map");
  EXPECT_EQ(Get(At("map.bmp")), "picture");
  EXPECT_EQ(fs::status(At("map.lem")).permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(Names(), (std::vector<std::string>{"map.bmp", "map.lem"}));  // no temporary file, no backup
}

TEST_F(FileIo, ARefusedOrFailedBatchLeavesEveryTargetAsItWas) {
  Put(At("map.lem"), "old map");
  Put(At("dem.tif"), "heights");
  fs::create_directory(At("folder"));
  fs::create_symlink("map.lem", At("alias.lem"));
  // Cancelled before the batch begins. The writers made by Text do not look at it, so it is for
  // WriteOutputFiles to notice.
  TSilentStatus cancelled;
  cancelled.Cancel();
  const TOutputWriter fails = [](TStream& out) -> TResult<void> {
    out.Write("half", 4);
    return TError::Failure("encoding failed");
  };
  const TOutputWriter stops = [](TStream&) -> TResult<void> { return TError::Cancel("saving was cancelled"); };
  // Whatever makes the last rename fail: a folder that appears under the name meanwhile.
  const TOutputWriter blocked = [this](TStream& out) -> TResult<void> {
    // Made while the member is being written, when the name has already passed as free. A file
    // cannot be renamed over a folder, hence "Is a directory"; a folder found by the check reads
    // "is a folder, not a file" instead.
    fs::create_directories(At("map.bmp/inside"));
    out.Write("picture", 7);
    return {};
  };
  struct TCase {
    const char* What;
    std::vector<TOutputMember> Members;
    TOutputOptions Options;
    std::string Says;
    bool SeenBefore = false;  // CheckOutputFiles refuses it too
  } cases[] = {
      {"a folder", {{At("map.lem"), Text("new")}, {At("folder"), Text("new")}}, {}, "is a folder, not a file", true},
      {"an input", {{At("map.lem"), Text("new")}, {At("dem.tif"), Text("new")}}, {IdentifyInputs({At("dem.tif")})},
       "dem.tif: is a file this run reads from", true},
      {"one file twice", {{At("map.lem"), Text("new")}, {At("alias.lem"), Text("new")}}, {},
       "alias.lem: is the same file as", true},
      {"a writer fails", {{At("map.lem"), Text("new")}, {At("map.bmp"), fails}}, {}, "encoding failed"},
      {"a writer cancels", {{At("map.lem"), Text("new")}, {At("map.bmp"), stops}}, {}, "saving was cancelled"},
      {"a cancel after the writing", {{At("map.lem"), Text("new")}, {At("map.bmp"), Text("new")}},
       {{}, true, &cancelled}, "cancelled"},
      {"a full disk", {{At("map.lem"), Text("new")}, {"/dev/full", Text("new")}}, {}, "No space left on device"},
      {"a failed rename after one that was made", {{At("map.lem"), Text("new")}, {At("map.bmp"), blocked}}, {},
       "map.bmp: Is a directory"},
      {"a failed rename after a new file", {{At("new.lem"), Text("new")}, {At("map.bmp"), blocked}}, {},
       "map.bmp: Is a directory"},
  };
  // Taken once, since each case has to end with exactly these names.
  const std::vector<std::string> before = Names();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto r = WriteOutputFiles(c.Members, c.Options);
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().Message().find(c.Says), std::string::npos) << r.Error().Message();
    // In the case of a rename that fails after one that was made, the new map already stood here,
    // so the old one has to be brought back. Where new.lem came first there is nothing to bring
    // back, and the name has to go again.
    EXPECT_EQ(Get(At("map.lem")), "old map");
    EXPECT_EQ(Get(At("dem.tif")), "heights");
    // The folder that the blocked writer made is the test's own doing and must go before the names
    // are compared.
    fs::remove_all(At("map.bmp"));
    EXPECT_EQ(Names(), before);  // nothing new, no temporary file, no backup
    // The check alone refuses what it can see beforehand, and writes nothing either.
    std::vector<std::string> paths;
    for (const TOutputMember& m : c.Members) paths.push_back(m.Path);
    // The check is given paths and no writers, so it cannot foresee a failing writer, a cancel in
    // one, or a full device.
    EXPECT_EQ(CheckOutputFiles(paths, c.Options).Ok(), !c.SeenBefore);
    EXPECT_EQ(Names(), before);
  }
}

TEST_F(FileIo, AFolderDescriptorKeepsEveryWriteInsideTheFolder) {
  fs::create_directories(At("out"));
  fs::create_directories(At("elsewhere"));
  Put(At("victim"), "precious");
  Put(At("map.lem"), "map");
  auto folder = TOutputFolder::Open(At("out"));
  ASSERT_TRUE(folder) << folder.Error().Message();
  TOutputOptions options;
  options.Folder = folder.Value().Descriptor();
  options.Inputs = IdentifyInputs({At("map.lem")});
  // The folder is swapped for a link to another one once it is open: writes still go into it.
  fs::rename(At("out"), At("out.moved"));
  // The name "out" now leads to elsewhere, while the descriptor still refers to the folder now
  // called out.moved. A writer that opened the path again would put its file in the wrong place.
  fs::create_symlink(At("elsewhere"), At("out"));
  const std::string inside = At("out.moved") + "/";
  struct TCase {
    const char* What;
    std::function<void()> Plant;  // what stands under the name f.bmp beforehand
    std::string Says;             // why it is refused; empty: the picture is written
  } cases[] = {
      {"nothing", [] {}, ""},
      {"a link to a file outside", [&] { fs::create_symlink(At("victim"), inside + "f.bmp"); }, ""},
      {"a link up and out", [&] { fs::create_symlink("../victim", inside + "f.bmp"); }, ""},
      {"a link to nothing", [&] { fs::create_symlink(At("nowhere"), inside + "f.bmp"); }, ""},
      {"a link to a folder", [&] { fs::create_symlink(At("elsewhere"), inside + "f.bmp"); }, ""},
      {"an old picture", [&] { Put(inside + "f.bmp", "old"); }, ""},
      {"a hard link to the map", [&] { fs::create_hard_link(At("map.lem"), inside + "f.bmp"); }, "reads from"},
      {"a folder", [&] { fs::create_directory(inside + "f.bmp"); }, "is a folder"},
      {"a FIFO", [&] { ::mkfifo((inside + "f.bmp").c_str(), 0600); }, "is a FIFO"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // For a link this removes the link alone and not what it leads to, so victim and elsewhere
    // outlast the cases.
    fs::remove_all(inside + "f.bmp");
    c.Plant();
    // The folder comes from the descriptor, and the file lands in out.moved. The path as given
    // still opens the messages, as the refused cases check.
    auto r = WriteOutputFile("out/f.bmp", Bytes("picture"), options);
    if (c.Says.empty()) {
      ASSERT_TRUE(r) << r.Error().Message();
      // Here a link is replaced by a plain file, unlike a write without a folder descriptor, which
      // goes through the link. Following it could lead out of the folder.
      EXPECT_FALSE(fs::is_symlink(inside + "f.bmp"));
      EXPECT_EQ(Get(inside + "f.bmp"), "picture");
    } else {
      ASSERT_FALSE(r);
      EXPECT_NE(r.Error().Message().find("out/f.bmp: "), std::string::npos) << r.Error().Message();
      EXPECT_NE(r.Error().Message().find(c.Says), std::string::npos) << r.Error().Message();
    }
    EXPECT_EQ(Get(At("victim")), "precious");
    EXPECT_EQ(Get(At("map.lem")), "map");
    EXPECT_TRUE(fs::is_empty(At("elsewhere")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"elsewhere", "map.lem", "out", "out.moved", "victim"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(inside), fs::directory_iterator()), 1);  // no temporary file
  }
}

TEST_F(FileIo, AFileMadeByAnotherProgramIsPutInPlaceOnlyWhenMadeAndChecked) {
  Put(At("film.mp4"), "old film");
  fs::permissions(At("film.mp4"), static_cast<fs::perms>(0640));
  Put(At("victim"), "precious");
  Put(At("map.lem"), "map");
  TOutputOptions options;
  options.Inputs = IdentifyInputs({At("map.lem")});
  std::string given;  // the name the maker was given
  // Builds a maker that notes the name it was given and writes the text there. The text is copied
  // into it, as the parameter is gone by the time the maker runs; "given" belongs to the test and
  // can be shared by reference.
  auto writes = [&](std::string text) {
    return [&, text](const std::string& made) -> TResult<void> {
      given = made;
      Put(made, text);
      return {};
    };
  };
  struct TCase {
    const char* What;
    std::string Target;
    TFileMaker Make;
    std::string Says;  // empty: the target then holds "new film"
  } cases[] = {
      {"a good film", At("film.mp4"), writes("new film"), ""},
      {"a film its check refuses", At("film.mp4"),
       [&](const std::string& made) -> TResult<void> {
         // A maker also does the checking: the file exists by now, but the error returned keeps it
         // from being put in place.
         Put(made, "broken");
         return TError::Failure("it holds 3 of 20 frames");
       },
       "it holds 3 of 20 frames"},
      {"a stop", At("film.mp4"), [](const std::string&) -> TResult<void> { return TError::Cancel("stopped"); },
       "stopped"},
      {"nothing made", At("film.mp4"), [](const std::string&) -> TResult<void> { return {}; }, "was not made"},
      {"a link made", At("film.mp4"),
       [&](const std::string& made) -> TResult<void> {
         // The name exists afterwards, but as a link. It must not count as a made file, or the
         // target would become a link to victim.
         fs::create_symlink(At("victim"), made);
         return {};
       },
       "was not made"},
      {"a folder as the target", Dir_.string(), writes("new film"), "is a folder"},
      {"the map as the target", At("map.lem"), writes("new film"), "reads from"},
      {"a full disk", "/dev/full", writes("new film"), "No space left on device"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Emptied for each case, since only the makers built by "writes" fill it; a name from an
    // earlier case would otherwise be checked again below.
    given.clear();
    auto r = MakeOutputFile(c.Target, c.Make, options);
    if (c.Says.empty()) {
      ASSERT_TRUE(r) << r.Error().Message();
      EXPECT_EQ(Get(c.Target), "new film");
      EXPECT_EQ(fs::status(c.Target).permissions(), static_cast<fs::perms>(0640));
      // Puts the old text back for the cases that follow. Writing into the existing file leaves
      // its mode at 0640.
      Put(c.Target, "old film");
    } else {
      ASSERT_FALSE(r);
      EXPECT_NE(r.Error().Message().find(c.Says), std::string::npos) << r.Error().Message();
    }
    EXPECT_EQ(Get(At("film.mp4")), "old film");
    EXPECT_EQ(Get(At("victim")), "precious");
    EXPECT_EQ(Get(At("map.lem")), "map");
    EXPECT_EQ(Names(), (std::vector<std::string>{"film.mp4", "map.lem", "victim"}));  // the maker's folder is gone
    if (!given.empty()) {
      // The maker's file lay in a folder of its own, which has to be gone whether the film was put
      // in place or refused.
      EXPECT_FALSE(fs::exists(fs::path(given).parent_path()));
    }
  }
  // A device cannot be replaced by the finished file, so the content has to be written into it;
  // the full disk case shows the same by its error.
  ASSERT_TRUE(MakeOutputFile("/dev/null", writes("new film")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileIo, AFolderThatCannotBeWrittenIsReported) {
  // Permission bits do not hold root back, so the write would succeed and there would be nothing
  // to report.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any folder";
  fs::create_directory(At("locked"));
  fs::permissions(At("locked"), static_cast<fs::perms>(0555));
  auto r = WriteOutputFile(At("locked/out.bmp"), Bytes("picture"));
  // Given back before the first ASSERT can leave the test; a locked folder with something in it
  // could not be cleared by the next run's SetUp.
  fs::permissions(At("locked"), static_cast<fs::perms>(0755));
  ASSERT_FALSE(r);
  EXPECT_NE(r.Error().Message().find("out.bmp: cannot create a file in"), std::string::npos) << r.Error().Message();
  EXPECT_NE(r.Error().Message().find("Permission denied"), std::string::npos);
}

TEST_F(FileIo, PictureFilesNameTheFileInTheirErrors) {
  auto missing = ReadBmpFile(At("overlay.bmp"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.Error().Message(), At("overlay.bmp") + ": cannot open the file: No such file or directory");

  // 62 bytes are more than the 14 and 40 of the usual BMP headers, so it is the wrong first two
  // letters, not the length, that is at fault. The zeros need a counted string, as a literal would
  // end at the first one.
  Put(At("damaged.bmp"), std::string("XM") + std::string(60, '\0'));
  auto bad = ReadBmpFile(At("damaged.bmp"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.Error().Message().rfind(At("damaged.bmp") + ": not a BMP file", 0), 0u) << bad.Error().Message();

  // A bitmap without pixels is refused, and no empty file may be left under the name.
  EXPECT_FALSE(WritePictureFile(TBitmap(), At("empty.bmp")));
  EXPECT_FALSE(fs::exists(At("empty.bmp")));
  auto unwritable = WritePictureFile(TBitmap(2, 2), "/nonexistent/dir/picture.png");
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.Error().Message().rfind("/nonexistent/dir/picture.png: ", 0), 0u) << unwritable.Error().Message();

  ASSERT_TRUE(WritePictureFile(TBitmap(3, 2), At("small.PNG")));
  // A PNG file begins with a byte outside ASCII and then the letters "PNG", hence the offset of 1.
  // The capital ending also shows that the format is chosen whatever the case of the letters.
  EXPECT_EQ(Get(At("small.PNG")).substr(1, 3), "PNG");
  ASSERT_TRUE(WritePictureFile(TBitmap(3, 2), At("small.bmp")));
  EXPECT_EQ(Get(At("small.bmp")).substr(0, 2), "BM");
}

TEST_F(FileIo, ABmpFileWrittenInBatchesOfRowsReadsBackWholeAndACancelLeavesNothing) {
  // Taller than a batch of rows and of a width whose rows are padded, at both depths.
  for (TPixelFormat format : {TPixelFormat::Indexed8, TPixelFormat::TrueColour}) {
    SCOPED_TRACE(format == TPixelFormat::Indexed8 ? "8 bits" : "24 bits");
    TBitmap picture(format);
    // A row of 37 pixels takes 37 bytes at 8 bits, padded to 40, and 111 bytes at 24 bits, padded
    // to 112, as BMP rows end on a multiple of 4.
    ASSERT_TRUE(picture.SetSize(37, 150));
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, PaletteRgb(x * 7 % 256, y % 256, (x + y) % 256));
    const std::string path = At("tall.bmp");
    std::vector<int> reported;
    ASSERT_TRUE(WriteBmpFile(picture, path, {}, [&](int done, int rows) {
      EXPECT_EQ(rows, 150);
      reported.push_back(done);
      return true;
    }));
    // The callback is told the rows done before each batch of 64: 0, 64 and 128. The last batch
    // holds 22 rows, and no call with 150 follows it.
    EXPECT_EQ(reported, (std::vector<int>{0, 64, 128}));
    auto back = ReadBmpFile(path);
    ASSERT_TRUE(back.Ok()) << back.Error().Message();
    // The comparison is with what the picture holds, not with the colours asked for, because an
    // indexed picture keeps only colours of its palette. Counting gives one failure instead of
    // thousands.
    int differences = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) differences += back.Value().GetPixel(x, y) != picture.GetPixel(x, y);
    EXPECT_EQ(differences, 0);
    const std::string bytes = Get(path);
    // The pixels are the last part of the file, so their start is found from its end, without
    // reading the header or allowing for a palette.
    const std::size_t stride = format == TPixelFormat::Indexed8 ? 40 : 112, offset = bytes.size() - stride * 150;
    for (std::size_t row = 0; row < 150; ++row)
      for (std::size_t pad = (format == TPixelFormat::Indexed8 ? 37 : 111); pad < stride; ++pad)
        ASSERT_EQ(bytes[offset + row * stride + pad], '\0') << "row " << row;

    // Stopped after the first batch went out: no file, and the one there was stays.
    auto cancelled = WriteBmpFile(TBitmap(40, 200), path, {}, [](int done, int) { return done < 64; });
    // The callback agrees at 0 and refuses at 64, so one batch had been written when the writer
    // was told to stop.
    ASSERT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.Error().IsCancelled());
    EXPECT_EQ(Get(path), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()), 1);
    // The next depth must start with an empty folder, since the count above allows for a single
    // file.
    fs::remove(path);
  }
}

}  // namespace
}  // namespace moravane
