/*
 * Loads real plug-in libraries and calls their exported functions the way the host does, to check
 * the binary interface between the two. Descriptions and card types are fetched through
 * PluginQueries; an encoding job goes in as the record of a PluginJob and its results come back in
 * the EncodingData behind it. Further tests change the record's version and size to see it
 * refused, and look up the messages of result codes. Function pointers taken from a library may be
 * called while its LoadedPlugin object lives, because the destructor unloads it.
 */
#include "EncoderFixtures.h"

#include "encoding/PluginJob.h"
#include "plugins/api/PluginResultCodes.h"
#include "platform/win/LoadableModule.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace {

// A fixture plug-in loaded by absolute path for one test.
class LoadedPlugin
{
public:
    // A failed load is recorded but does not stop the test, since a constructor cannot use the
    // ASSERT macros. The handle then stays null, and the destructor checks for that.
    explicit LoadedPlugin(const char *fileName)
    {
        const QString path = TestPaths::pluginFixtureDir() + QStringLiteral("/") + QLatin1String(fileName);
        m_loaded = LoadableModule::load(path);
        EXPECT_NE(m_loaded.handle, nullptr) << m_loaded.error.toStdString();
    }
    ~LoadedPlugin()
    {
        if (m_loaded.handle)
            LoadableModule::free(m_loaded.handle);
    }
    // The cast is unchecked: Function has to match the signature the library exports under this
    // name.
    template<typename Function>
    Function resolve(const char *name) const
    {
        return reinterpret_cast<Function>(LoadableModule::resolve(m_loaded.handle, name));
    }

private:
    LoadableModule::Loaded m_loaded;
};

} // namespace

TEST(PluginInterfaceTest, FixtureHandsBackItsDescriptionAndCardTypesThroughTheCallbacks)
{
    LoadedPlugin plugin("fixture_plugin.so");
    PluginDescription description;
    // ASSERT, because the fields below mean nothing when the query fails.
    ASSERT_EQ(PluginQueries::describe(plugin.resolve<GetPluginInfoFunction>("GetPluginInfo"), description), 0);
    // The name holds a character outside Latin-1, so a loss in text conversion between plug-in and
    // host would show here.
    EXPECT_EQ(description.name, QStringLiteral("Fixture \u2713 Encoder"));
    EXPECT_EQ(description.description, QStringLiteral("Echoes its inputs"));
    EXPECT_EQ(description.type, KALVIO_PLUGIN_TYPE_CONTACTLESS);
    EXPECT_EQ(description.timeoutSeconds, 30u);

    QStringList cardTypes;
    ASSERT_EQ(PluginQueries::cardTypes(plugin.resolve<GetPluginCardDataFunction>("GetPluginCardData"), cardTypes), 0);
    EXPECT_EQ(cardTypes, QStringList({QStringLiteral("Fixture Card A"), QStringLiteral("Fixture Card \u65e5")}));
}

TEST(PluginInterfaceTest, FixtureEncodesThroughTheTransceiveCallbackAndHandsBackResults)
{
    LoadedPlugin plugin("fixture_plugin.so");
    SimContactChip chip(QByteArray::fromHex("3B00"), QByteArray("1234"));
    // The reader's state is static and shared between tests, so it is cleared before use and again
    // at the end, while the chip it points to still exists.
    CardInReader::reset();
    CardInReader::chip = &chip;

    EncodingData data;
    data.engineHandle = 100;
    data.transceive = &CardInReader::transceive;
    data.inputs = {{QStringLiteral("NAME"), QStringLiteral("Ada \u00e9"), {}, 1, -1, 1, 0}};
    data.outputs = {{QStringLiteral("UID"), {}, {}, 0, 0, 1, 1}, {QStringLiteral("EPC"), {}, {}, 0, 0, 1, 1}};
    PluginJob job(data);
    const auto start = plugin.resolve<StartPluginFunction>("StartPlugin");
    ASSERT_NE(start, nullptr);

    struct Completion
    {
        int calls = 0;
        // Starts at a value other than success, so the field does not look like a good result
        // before the callback has run.
        PluginResultCode result = -2;
    } completion;
    // A lambda without captures converts to the plain function pointer the interface takes; the
    // counter is reached through the context argument instead.
    const PluginCompletionCallback done = [](void *context, PluginResultCode result) {
        auto *c = static_cast<Completion *>(context);
        ++c->calls;
        c->result = result;
    };
    EXPECT_EQ(start(done, &completion, job.record()), PLUGIN_SUCCESS);
    EXPECT_EQ(completion.calls, 1);
    // The fixture answers each requested output with the input's value, so one input and two
    // outputs give two "name=value" lines.
    EXPECT_EQ(data.results, QStringList({QStringLiteral("UID=Ada \u00e9"), QStringLiteral("EPC=Ada \u00e9")}));
    ASSERT_EQ(CardInReader::commands.size(), 1);
    // The input's text reaches the card as UTF-8 bytes in exactly one command.
    EXPECT_EQ(CardInReader::commands.first(), QStringLiteral("Ada \u00e9").toUtf8());

    // Without a completion callback the plug-in finishes before it returns.
    data.results.clear();
    PluginJob again(data);
    EXPECT_EQ(start(nullptr, nullptr, again.record()), PLUGIN_SUCCESS);
    EXPECT_EQ(data.results.size(), 2);
    CardInReader::reset();
}

TEST(PluginInterfaceTest, RecordsOfAnotherVersionAreRefusedOnBothSides)
{
    LoadedPlugin plugin("fixture_plugin.so");
    EncodingData data;
    PluginJob job(data);
    job.record()->version = KALVIO_PLUGIN_ABI_VERSION + 1;
    EXPECT_EQ(plugin.resolve<StartPluginFunction>("StartPlugin")(nullptr, nullptr, job.record()), PLUGIN_GENERAL_FAIL);
    // The right version is put back so that the size is the one thing wrong in the next call.
    job.record()->version = KALVIO_PLUGIN_ABI_VERSION;
    job.record()->size = sizeof(PluginData) - 4;
    EXPECT_EQ(plugin.resolve<StartPluginFunction>("StartPlugin")(nullptr, nullptr, job.record()), PLUGIN_GENERAL_FAIL);
    EXPECT_EQ(plugin.resolve<GetPluginInfoFunction>("GetPluginInfo")(nullptr), -1);

    LoadedPlugin newer("fixture_plugin_v2.so");
    PluginDescription description;
    // Here the host is the side that refuses: the newer library's description is rejected and the
    // caller's structure stays empty.
    EXPECT_EQ(PluginQueries::describe(newer.resolve<GetPluginInfoFunction>("GetPluginInfo"), description),
              PLULGIN_F_INVALID_DLL);
    EXPECT_TRUE(description.name.isEmpty());
}

TEST(PluginInterfaceTest, ResultCodesCarryTheirMessages)
{
    struct Case {
        PluginResultCode code;
        const char *name;
        const char *message;
        bool shown;
    };
    // Success and a user's cancel are not shown to the user. A code with no row of its own gets an
    // empty name and the general message, and is shown.
    const Case cases[] = {
        {PLUGIN_SUCCESS, "", "", false},
        {PLULGIN_F_USER_CANCEL, "PLULGIN_F_USER_CANCEL", "", false},
        {PLULGIN_F_INVALID_DLL, "PLULGIN_F_INVALID_DLL", "Invalid DLL.", true},
        {PLULGIN_F_TIMEOUT, "PLULGIN_F_TIMEOUT", "Timeout occurred.", true},
        {PLULGIN_F_INVALID_KEY, "PLULGIN_F_INVALID_KEY", "Invalid key.", true},
        {PluginResultCode(0x81100003u), "", "An error has occurred.", true}, // no row: a general failure
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const PluginResultInfo &info = PluginResults::infoOf(c.code);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.message, c.message);
        EXPECT_EQ(PluginResults::isShown(c.code), c.shown);
    }
    // Some messages are named by a key into the text tables instead of being judged by their
    // built-in English text.
    EXPECT_STREQ(PluginResults::infoOf(PLULGIN_F_DEVICE_NOT_READY).textKey, "M0088");
}
