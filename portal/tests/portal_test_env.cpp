#include "portal/tests/portal_test_env.h"

#include "portal/game_services.h"
#include "shell/url_table.h"
#include "skin/resource_manager.h"
#include "testing/test_support.h"

#include <gtest/gtest.h>

namespace portaltest {

namespace {

std::vector<os::MessageBoxRequest>& Boxes()
{
    static std::vector<os::MessageBoxRequest> boxes;
    return boxes;
}

class PortalEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        os::SetMessageBoxHandler([](const os::MessageBoxRequest& request) {
            Boxes().push_back(request);
            return os::kMessageBoxOk;
        });
        ASSERT_EQ(CSkinResourceManager::GetInstance()->Load(zqtest::SkinPackagePath().u16string()), 1);
        ASSERT_EQ(CRZUrlTable::GetInstance().Parse(CRZUrlTable::BuiltInTable()), 1);
        InstallPortalGameServices();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new PortalEnvironment);

} // namespace

const std::vector<os::MessageBoxRequest>& SystemBoxes()
{
    return Boxes();
}

} // namespace portaltest

#include "client/client.h"
#include "client/core_api.h"
#include "core/test_controls.h"

namespace portaltest {

void DemoAccount::SetUp()
{
    SetCoreApi(nullptr);
    zqcore::Reset();
    RZWorld world = zqcore::GetWorld();
    SetUpWorld(world);
    zqcore::SetWorld(world);
    CRZClient& client = CRZClient::GetInstance();
    client.ResetCaches();
    ASSERT_EQ(client.LoginAuth(world.m_loginId.c_str(), world.m_password.c_str(), 0, nullptr, 0), 0u);
    ASSERT_EQ(client.LoginMessenger(0x7FFFFFFF), 1u);
    CRZUserDetailRecord info;
    client.GetMyInfo(info);
}

void DemoAccount::TearDown()
{
    CRZClient::GetInstance().LogoutMessenger();
    CRZClient::GetInstance().LogoutAuth();
    zqcore::WaitIdle();
    CRZClient::GetInstance().ResetCaches();
    EXPECT_EQ(zqcore::OutstandingBlocks(), 0u);
    zqcore::StopEventThread();
}

} // namespace portaltest
