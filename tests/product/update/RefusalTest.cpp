// Whatever a source sends: the version in use stays, nothing is left, and the log says why in a
// line.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "product/update/UpdateTest.h"
#include "support/Web.h"

namespace {

using testing::HasSubstr;

class RefusalTest : public UpdateTest {
 protected:
  RefusalTest() : web(publisher.dir.path("source")) {
    setting("source", web.url());
    setting("ca_file", web.authority());
  }

  void expectRefused(const std::string& what, const std::string& reason) {
    SCOPED_TRACE(what);
    EXPECT_EQ("2 1.0", download());
    expectInUse("1.0", "");
    const std::string log = home.newLog();
    EXPECT_THAT(log, HasSubstr(reason));
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
  }

  std::string read(const std::string& name) const { return publisher.dir.read("source/" + name); }
  void write(const std::string& name, const std::string& text) const {
    publisher.dir.write("source/" + name, text);
  }
  std::string package() { return publisher.file("spam-pattern").substr(sizeof "source/" - 1); }
  void flip(const std::string& name, std::size_t position) const {
    std::string text = read(name);
    text[position] = char(text[position] ^ 1);
    write(name, text);
  }

  Web web;
};

TEST_F(RefusalTest, ManifestsThatCannotBeBelieved) {
  using Json = nlohmann::json;
  const auto change = [this](const std::function<void(Json&)>& edit) {
    Json kept = publisher.manifest;
    edit(publisher.manifest);
    publisher.publish();
    kept["serial"] = publisher.manifest["serial"];
    publisher.manifest = kept;
  };
  const auto entry = [&](const char* key, const Json& value) {
    change([&](Json& all) { all["packages"]["spam-pattern"][key] = value; });
  };
  publisher.makeKey("other.pem");
  const struct {
    const char* what;
    std::function<void()> spoil;
    const char* reason;
  } cases[] = {
      {"unsigned", [&] { unlink(publisher.dir.path("source/manifest.json.sig").c_str()); },
       "manifest.json.sig: the server answers 404"},
      {"empty signature", [&] { write("manifest.json.sig", ""); }, "not signed by the key"},
      {"cut signature", [&] { write("manifest.json.sig", read("manifest.json.sig").substr(1)); },
       "not signed by the key"},
      {"endless signature", [&] { write("manifest.json.sig", std::string(5000, 's')); },
       "manifest.json.sig is too long"},
      {"another publisher", [&] { publisher.sign("other.pem"); }, "not signed by the key"},
      {"altered", [&] { flip("manifest.json", read("manifest.json").find("2.0")); },
       "not signed by the key"},
      {"a blank more", [&] { write("manifest.json", read("manifest.json") + " "); },
       "not signed by the key"},
      {"no JSON", [&] { write("manifest.json", "{"), publisher.sign(); }, "not of schema 1"},
      {"another schema", [&] { change([](Json& all) { all["schema"] = 2; }); }, "not of schema 1"},
      {"no packages", [&] { change([](Json& all) { all.erase("packages"); }); }, "no packages"},
      {"not this component", [&] { change([](Json& all) { all["packages"] = Json::object(); }); },
       "no such component"},
      {"a file elsewhere", [&] { entry("file", "../key.pem"); }, "entry not usable [spam-pattern]"},
      {"a version with a slash", [&] { entry("version", "2/../.."); }, "entry not usable"},
      {"no sum", [&] { entry("sha256", "x"); }, "entry not usable"},
      {"too large", [&] { entry("size", (1ull << 30) + 1); }, "entry not usable"},
      {"negative", [&] { entry("size", -1); }, "entry not usable"},
      {"an older version", [&] { entry("version", "0.9"); },
       "older than the one in use [0.9 after 1.0]"},
      {"replayed",
       [&] {
         publisher.manifest["serial"] = 0;
         publisher.publish();
       },
       "older than one accepted before [serial 1 of 2026-11-21T10:15:00Z after serial "},
  };
  for (const auto& one : cases) {
    publisher.publish();
    one.spoil();
    expectRefused(one.what, one.reason);
  }
}

TEST_F(RefusalTest, ManifestReadBeforeALaterOneWasAccepted) {
  publisher.makeKey("other.pem");
  int version = 2;
  // The publisher's next manifest is signed by the same key, or by a new one.
  for (const char* key : {"key.pem", "other.pem"}) {
    SCOPED_TRACE(key);
    BvUpdate early(UPDATE_KIND_COMPONENTS), deceived(UPDATE_KIND_COMPONENTS);
    std::string name, text;
    for (BvUpdate* reader : {&early, &deceived})
      EXPECT_EQ(0, reader->getAvailVersion(SPAM, name, text, false));
    const std::string old = read("manifest.json"), signature = read("manifest.json.sig");

    const std::string next = std::to_string(++version) + ".0";
    offer(next);
    publisher.sign(key);
    setting("key_file", publisher.dir.path(key) + ".pub");
    EXPECT_EQ("1 " + next, download());
    const std::string serial = appliance.read("data/update/serial");
    EXPECT_EQ(UPDATE_NO_CHANGE, early.download(SPAM, text, false));
    EXPECT_EQ(next, text);
    EXPECT_EQ(serial, appliance.read("data/update/serial"));

    write("manifest.json", old);
    write("manifest.json.sig", signature);
    home.newLog();
    EXPECT_EQ(UPDATE_FAILED, deceived.download(SPAM, text, true));
    EXPECT_EQ("2 " + next, download());
    const std::string log = home.newLog();
    EXPECT_EQ(2, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_THAT(log, HasSubstr(version == 3 ? "older than one accepted" : "not signed by the key"));
    EXPECT_EQ(serial, appliance.read("data/update/serial"));
    publisher.publish();
  }
}

TEST_F(RefusalTest, PackagesThatAreNotWhatTheManifestTells) {
  const struct {
    const char* what;
    std::function<void()> spoil;
    const char* reason;
  } cases[] = {
      {"altered", [&] { flip(package(), 100); }, "not what the manifest tells"},
      {"short", [&] { write(package(), read(package()).substr(0, 100)); }, "not what the manifest"},
      {"long", [&] { write(package(), read(package()) + "x"); },
       "more bytes than the manifest tells"},
      {"gone", [&] { unlink(publisher.dir.path("source/" + package()).c_str()); },
       "spam-pattern-2.0.tar.gz: the server answers 404"},
  };
  for (const auto& one : cases) {
    offer("2.0");
    one.spoil();
    if (std::string(one.what) != "gone") {
      expectRefused(one.what, one.reason);
      continue;
    }
    EXPECT_EQ("2 1.0", download());
    EXPECT_THAT(home.newLog(), HasSubstr(one.reason));
  }
  offer("2.0");
  EXPECT_EQ("1 2.0", download());
  expectInUse("2.0", "1.0");
}

TEST_F(RefusalTest, PackagesThatReachOutOfTheirFolder) {
  const struct {
    const char* what;
    Entries entries;
    const char* reason;
  } cases[] = {
      {"above", {{"../../../escaped", "x"}}, "a name that leaves the folder"},
      {"above, later", {{"a/../../escaped", "x"}}, "a name that leaves the folder"},
      {"absolute", {{root() + "/escaped", "x"}}, "a name that leaves the folder"},
      {"folder above", {{"../escaped", "", AE_IFDIR}}, "a name that leaves the folder"},
      {"line break", {{"a\nb", "x"}}, "a name that leaves the folder"},
      {"long name", {{std::string(256, 'n'), "x"}}, "a name that leaves the folder"},
      {"link", {{"a", "", AE_IFLNK, "/"}}, "neither a file nor a folder [a]"},
      {"through a link", {{"a", "", AE_IFLNK, root()}, {"a/escaped", "x"}}, "neither a file"},
      {"second name", {{"b", "x"}, {"a", "", AE_IFREG, "b"}}, "neither a file nor a folder [a]"},
      {"pipe", {{"a", "", AE_IFIFO}}, "neither a file nor a folder [a]"},
      {"device", {{"a", "", AE_IFCHR}}, "neither a file nor a folder [a]"},
      {"twice", {{"a", "x"}, {"a", "x"}}, "File exists"},
      {"a file as a folder", {{"a", "x"}, {"a/b", "x"}}, "Not a directory"},
  };
  for (const auto& one : cases) {
    publisher.offer("spam-pattern", "2.0", one.entries);
    publisher.publish();
    expectRefused(one.what, one.reason);
    EXPECT_FALSE(std::filesystem::exists(appliance.path("escaped")));
  }
}

TEST_F(RefusalTest, PackagesThatAreBroken) {
  const std::string sums = sha256("x") + "  a\n";
  const struct {
    const char* what;
    Entries entries;
    const char* reason;
  } cases[] = {
      {"empty", {}, "files and SHA256SUMS differ"},
      {"no sums", {{"a", "x"}}, "files and SHA256SUMS differ [a]"},
      {"wrong sum", {{"SHA256SUMS", sums}, {"a", "y"}}, "files and SHA256SUMS differ [a]"},
      {"a file more", {{"SHA256SUMS", sums}, {"a", "x"}, {"b", "x"}}, "differ [b]"},
      {"a file less", {{"SHA256SUMS", sums + sha256("x") + "  b\n"}, {"a", "x"}}, "differ [b]"},
  };
  for (const auto& one : cases) {
    publisher.offerBare("spam-pattern", "2.0", one.entries);
    publisher.publish();
    expectRefused(one.what, one.reason);
  }
  offer("2.0");
  publisher.entry("spam-pattern")["unpacked"] = 50;
  publisher.publish();
  expectRefused("bomb", "more bytes than the manifest tells");
  const std::string cut = read(package()).substr(0, read(package()).size() - 40);
  for (const std::string& text : {cut, std::string("no archive at all")}) {
    write(package(), text);
    publisher.entry("spam-pattern")["size"] = text.size();
    publisher.entry("spam-pattern")["sha256"] = sha256(text);
    publisher.publish();
    expectRefused("no whole archive", "no whole package");
  }
}

TEST_F(RefusalTest, SourcesThatCannotBeTrustedOrUsed) {
  const struct {
    const char* key;
    std::string value;
    const char* reason;
  } cases[] = {
      {"source", "", "settings failed at no source"},
      {"source", "http://localhost:" + std::to_string(web.port()), "source not usable"},
      {"source", "ftp://localhost/", "source not usable"},
      {"source", "https://ann:secret-ann@localhost/", "source not usable"},
      {"source", web.url() + "/nowhere", "manifest.json: the server answers 404"},
      {"source", "https://nowhere.invalid", "resolve host"},
      {"ca_file", "", "fetch failed at https://localhost"},
      {"ca_file", "config/none.pem", "check ca_file"},
      {"key_file", "config/none.pem", "no Ed25519 public key"},
      {"key_file", web.authority(), "no Ed25519 public key"},
  };
  for (const auto& one : cases) {
    setting("source", web.url());
    setting("ca_file", web.authority());
    setting("key_file", "");
    setting(one.key, one.value);
    expectRefused(one.key + (" = " + one.value), one.reason);
  }
  setting("source", web.url());
  setting("key_file", "");
  write("manifest.json.old/x", "");
  std::filesystem::rename(publisher.dir.path("source/manifest.json"), publisher.dir.path("kept"));
  std::filesystem::rename(publisher.dir.path("source/manifest.json.old"),
                          publisher.dir.path("source/manifest.json"));
  expectRefused("sent elsewhere", "manifest.json: the server answers 301");
}

// Gives the folder a file system of its own, as far as this process can see.
bool mountDisk(const std::string& folder, const char* options) {
  const std::string user = "0 " + std::to_string(geteuid()) + " 1";
  const std::string group = "0 " + std::to_string(getegid()) + " 1";
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << user;
  std::ofstream("/proc/self/gid_map") << group;
  return mount("disk", folder.c_str(), "tmpfs", 0, options) == 0;
}

constexpr int NO_DISK = 99;

// The exit code of a process in which the folder is on a disk of its own.
template <typename Work>
int onDisk(const std::string& folder, const std::string& options, Work work) {
  const pid_t child = fork();
  if (child == 0) _exit(mountDisk(folder, options.c_str()) ? work() : NO_DISK);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RefusalTest, FullDiskIsNamedAndLosesNothing) {
  offer("1.0");
  const int code = onDisk(appliance.path("data/update"), "size=96k", [&] {
    EXPECT_EQ("1 1.0", download());
    Entries large = files("2.0");
    for (int i = 0; i < 9; ++i)
      large.push_back({"part" + std::to_string(i), std::string(9000, 'x')});
    publisher.offer("spam-pattern", "2.0", large);
    publisher.publish();
    home.newLog();
    expectRefused("before anything is fetched", "disk full");
    return HasFailure() ? 1 : 0;
  });
  if (code == NO_DISK) GTEST_SKIP() << "no user namespace here";
  EXPECT_EQ(0, code);
}

TEST_F(RefusalTest, WithFewInodesAnAnswerSaysWhatIsInUse) {
  enum Reached : int { NOTHING, FIRST, SECOND, WRONG };
  const auto attempt = [&] {
    home.newLog();
    if (download() != "1 1.0") {
      EXPECT_EQ("", whole("current"));
      EXPECT_THAT(home.newLog(), HasSubstr("disk full"));
      return NOTHING;
    }
    expectInUse("1.0", "");
    offer("2.0");
    if (download() != "1 2.0") {
      expectInUse("1.0", "");
      EXPECT_THAT(home.newLog(), HasSubstr("the version in use was not touched"));
      EXPECT_EQ(UPDATE_ROLLBACK_UNAVAILABLE, rollback());
      return FIRST;
    }
    expectInUse("2.0", "1.0");
    EXPECT_EQ(UPDATE_DONE, rollback());  // what the package took is enough for it
    expectInUse("1.0", "");
    return SECOND;
  };
  std::set<int> reached;
  for (int inodes = 4; inodes < 36; ++inodes) {
    SCOPED_TRACE(inodes);
    offer("1.0");
    reached.insert(
        onDisk(appliance.path("data/update"), "nr_inodes=" + std::to_string(inodes), [&] {
          const int end = attempt();
          return HasFailure() ? WRONG : end;
        }));
  }
  if (reached.contains(NO_DISK)) GTEST_SKIP() << "no user namespace here";
  EXPECT_THAT(reached, testing::AllOf(testing::Contains(NOTHING), testing::Contains(FIRST),
                                      testing::Contains(SECOND)));
  EXPECT_FALSE(reached.contains(WRONG));
}

TEST_F(RefusalTest, SwitchThatIsDecidedIsCarriedOutByTheNextCall) {
  EXPECT_EQ("1 2.0", download());
  const std::string back = std::filesystem::read_symlink(at("previous"));
  appliance.write("data/update/spam-pattern/switch", back + "\n\n2.0\n");
  appliance.write("data/update/spam-pattern/current.new/in-the-way", "");
  home.newLog();
  EXPECT_EQ("2 2.0", download());
  EXPECT_THAT(home.newLog(), HasSubstr("decided already, the next call carries it out"));
  std::filesystem::remove_all(at("current.new"));
  EXPECT_EQ("0 1.0", download());
  expectInUse("1.0", "");
}

}  // namespace
