/*
 * Checks that the update check refuses control files whose detached signature does not verify
 * against the trusted key, and that a verified one is offered. The fixture publishes release
 * files, serves a control file with its signature line, and records message requests, file
 * downloads and a snapshot of the program folder. Each test compares these after RunUpdateCheck or
 * Process. The parameterized suite varies only how the signature is served. Separate tests cover
 * the key file beside the program, the control file size limit and the signing tool end to end.
 */
#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWUpdateControl.h"
#include "RWUpdateSignature.h"
#include "WebUpdateFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expected error text when verification fails, whatever the cause; the parameterized cases and the
// key file test compare against it.
const QString Unsigned = QStringLiteral("Die Update-Information ist nicht signiert.");

// How the server answers for the signature of a control file that offers an update.
enum class TSignature { Missing, Empty, NotBase64, TooShort, RandomBytes, OtherKey, Oversized, Tampered, HashSwapped };

// One parameter of the UnsignedUpdate suite; Name becomes the gtest case name through the lambda
// at the end of INSTANTIATE_TEST_SUITE_P.
struct TUnsignedCase
{
    const char *Name;
    TSignature Signature;
};

class UnsignedUpdate : public WebUpdateTest, public ::testing::WithParamInterface<TUnsignedCase>
{
protected:
    // Publishes one new program release and serves its control file with the signature the case
    // chooses. Missing serves no signature bytes at all, while Empty serves a lone newline.
    // TooShort keeps the first 40 characters of a real line, and Oversized appends 2000 spaces to
    // a real one. OtherKey signs with a separately constructed TUpdateKeys instead of the
    // fixture's Keys.
    void PublishWithSignature()
    {
        const QList<TReleaseFile> release{NewProgram()};
        const QByteArray controlFile = PublishFiles(release);
        switch (GetParam().Signature) {
        case TSignature::Missing:
            ServeControl(controlFile, {});
            break;
        case TSignature::Empty:
            ServeControl(controlFile, "\n");
            break;
        case TSignature::NotBase64:
            ServeControl(controlFile, "this is no signature\n");
            break;
        case TSignature::TooShort:
            ServeControl(controlFile, Keys.SignatureLine(controlFile).left(40) + '\n');
            break;
        case TSignature::RandomBytes:
            ServeControl(controlFile, PatternBytes(64, 5).toBase64() + '\n');
            break;
        case TSignature::OtherKey:
            ServeControl(controlFile, TUpdateKeys().SignatureLine(controlFile));
            break;
        case TSignature::Oversized:
            ServeControl(controlFile, Keys.SignatureLine(controlFile) + QByteArray(2000, ' ') + '\n');
            break;
        case TSignature::Tampered:
            // The signature covers the original bytes, so one appended space must be enough to
            // make verification fail.
            ServeControl(controlFile + ' ', Keys.SignatureLine(controlFile));
            break;
        case TSignature::HashSwapped: {
            // The maker signed one release; the file and its hash are swapped on the way.
            const QByteArray swapped = PublishFiles({{release[0].Target, "evil program"}});
            ServeControl(swapped, Keys.SignatureLine(controlFile));
            break;
        }
        }
    }
};

// Yes answers are queued so that any release that passed verification would download at once; the
// empty FileRequests and the unchanged snapshot show that none did. With true the check stays
// silent, and with false it shows exactly one error. TRWWebUpdate::Process then adds the same
// error and returns urNoUpdate.
TEST_P(UnsignedUpdate, OffersNothingSilentlyAtStartAndSaysSoOnceFromAboutDialog)
{
    PublishWithSignature();
    const QMap<QString, QString> before = Snapshot(Dir.Path());
    Messages.QueueAnswers({true, true, true});

    EXPECT_FALSE(RunUpdateCheck(Server.Url(), true, nullptr));
    EXPECT_EQ(MessageTexts(), QStringList());

    EXPECT_FALSE(RunUpdateCheck(Server.Url(), false, nullptr));
    EXPECT_EQ(MessageTexts(), QStringList{Unsigned});
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Error);

    TRWWebUpdate update(Server.Url());
    EXPECT_EQ(update.Process(ProgramVersion()), urNoUpdate);
    EXPECT_EQ(MessageTexts(), QStringList({Unsigned, Unsigned})) << "no \"no newer version\" after it";

    EXPECT_EQ(FileRequests(), QStringList());
    EXPECT_EQ(Snapshot(Dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsignedUpdate,
                         ::testing::Values(TUnsignedCase{"Missing", TSignature::Missing},
                                           TUnsignedCase{"Empty", TSignature::Empty},
                                           TUnsignedCase{"NotBase64", TSignature::NotBase64},
                                           TUnsignedCase{"TooShort", TSignature::TooShort},
                                           TUnsignedCase{"RandomBytes", TSignature::RandomBytes},
                                           TUnsignedCase{"OtherKey", TSignature::OtherKey},
                                           TUnsignedCase{"Oversized", TSignature::Oversized},
                                           TUnsignedCase{"Tampered", TSignature::Tampered},
                                           TUnsignedCase{"HashSwapped", TSignature::HashSwapped}),
                         [](const auto &info) { return std::string(info.param.Name); });

// Counterpart to the suite above: Publish serves a correctly signed control file, so the update
// question is asked.
TEST_F(WebUpdateTest, SignedControlFileOffersTheUpdate)
{
    Publish({NewProgram()});
    EXPECT_EQ(Process(), urUnknown); // the question was answered No
    EXPECT_EQ(MessageTexts(), QStringList{"Es ist eine neue Version (" + NewerVersion()
                                          + ") verfügbar, soll diese jetzt geladen werden?"});
}

// The key file beside the program replaces the compiled key, it does not add to it.
TEST_F(WebUpdateTest, KeyFileBesideTheProgramOverridesTheCompiledKey)
{
    // A freshly constructed key pair whose public half is written as the key file, so the
    // fixture's Keys become the other key.
    const TUpdateKeys local;
    WriteFile(UpdateKeyFileName(), local.PublicBase64() + '\n');
    const QByteArray controlFile = PublishFiles({NewProgram()});

    // The fixture's Keys sign the releases in the other tests and are accepted there; with the
    // local key file present, the same kind of signature gives the unsigned error.
    ServeControl(controlFile, Keys.SignatureLine(controlFile));
    EXPECT_FALSE(RunUpdateCheck(Server.Url(), false, nullptr));
    EXPECT_EQ(MessageTexts(), QStringList{Unsigned});

    // The same bytes signed with the local key are accepted, and the program file is replaced.
    ServeControl(controlFile, local.SignatureLine(controlFile));
    Messages.QueueAnswers({true});
    EXPECT_TRUE(RunUpdateCheck(Server.Url(), false, nullptr));
    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);
}

TEST_F(WebUpdateTest, UnreadableKeyFileIsNamedAndTrustsNothing)
{
    WriteFile(UpdateKeyFileName(), "not a key\n");
    Publish({NewProgram()});

    // An unreadable key file is handled like a failed verification: no message at the silent
    // check, one message naming the file from the non-silent check, and no file download.
    EXPECT_FALSE(RunUpdateCheck(Server.Url(), true, nullptr));
    EXPECT_TRUE(Messages.Requests.isEmpty());
    EXPECT_FALSE(RunUpdateCheck(Server.Url(), false, nullptr));
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_TRUE(Messages.Requests.first().Text.contains("kickclock-update.key"))
        << MessageTexts().join("").toStdString();
    EXPECT_EQ(FileRequests(), QStringList());
}

// A control file of exactly the limit is read; one byte more is not even fetched whole.
TEST_F(WebUpdateTest, ControlFileUpToOneMebibyte)
{
    const QByteArray release = PublishFiles({NewProgram()});
    // Pads the release to exactly size bytes inside an XML comment, whose markers add 5 + 3 = 8
    // bytes. For example, a 300-byte release padded to 1000 gets 692 x characters.
    const auto padded = [&](qsizetype size) {
        return release + "\n<!--" + QByteArray(size - release.size() - 8, 'x') + "-->";
    };
    const QByteArray atLimit = padded(MaxControlFileSize);
    ASSERT_EQ(atLimit.size(), MaxControlFileSize);
    // At the limit the file is read and verified, so the update question appears.
    ServeControl(atLimit, Keys.SignatureLine(atLimit));
    EXPECT_EQ(Process(), urUnknown);
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Question);

    Messages.Requests.clear();
    const QByteArray beyond = padded(MaxControlFileSize + 1);
    // The oversized file is signed correctly as well, so the refusal comes from the size check
    // alone.
    ServeControl(beyond, Keys.SignatureLine(beyond));
    EXPECT_FALSE(RunUpdateCheck(Server.Url(), true, nullptr));
    EXPECT_TRUE(Messages.Requests.isEmpty());
    EXPECT_FALSE(RunUpdateCheck(Server.Url(), false, nullptr));
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Error);
    EXPECT_TRUE(Messages.Requests.first().Text.contains("größer als erlaubt")) << MessageTexts().join("").toStdString();
    EXPECT_EQ(FileRequests(), QStringList());
}

TEST(UpdateControlFile, ReadFromBytesRefusesMoreThanTheLimit)
{
    const QByteArray xml = "<updates><application><name>kickclock</name><version>2.0</version>"
                           "<file><source>a</source><target>b</target><size>12</size></file></application></updates>";
    const std::optional<TRWUpdateRelease> release = ReadControlFile(xml, "kickclock");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->Files.value(0).Size, 12);
    // Appending MaxControlFileSize spaces exceeds the limit whatever the XML length, so
    // ReadControlFile throws instead of returning an empty optional.
    EXPECT_THROW(ReadControlFile(xml + QByteArray(MaxControlFileSize, ' '), "kickclock"), ERWError);
}

// The maker's tool: a key pair, a signature, and the program accepts the release.
TEST_F(WebUpdateTest, SignUpdateToolMakesKeysAndSignaturesTheProgramAccepts)
{
    QTemporaryDir maker;
    const QString secret = maker.filePath("maker.secret");
    QProcess tool;
    // KC_SIGN_UPDATE runs the built tool; keygen writes the public half straight to the key file
    // beside the program, which the program then trusts instead of the fixture's key.
    tool.start(KC_SIGN_UPDATE, {"keygen", secret, UpdateKeyFileName()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.readAllStandardOutput(), ReadAll(UpdateKeyFileName()));
    // Neither group nor others may read the secret; keygen creates it with mode 0600.
    EXPECT_EQ(QFile::permissions(secret) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const QString controlFile = maker.filePath("updatecontrol.xml");
    WriteFile(controlFile, PublishFiles({NewProgram()}));
    // Without a fourth argument the tool writes the signature to the file name plus .sig, which
    // ServeControl reads next.
    tool.start(KC_SIGN_UPDATE, {"sign", secret, controlFile});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ServeControl(ReadAll(controlFile), ReadAll(controlFile + ".sig"));

    Messages.QueueAnswers({true});
    EXPECT_TRUE(RunUpdateCheck(Server.Url(), false, nullptr)) << MessageTexts().join(" | ").toStdString();
    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);

    // The secret file from the first keygen still exists, so keygen fails before it would write
    // other.key.
    tool.start(KC_SIGN_UPDATE, {"keygen", secret, maker.filePath("other.key")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0) << "an existing secret key is never overwritten";
}

} // namespace
