// The password reset's sealing: only the same secret, nonce and user open it.
#include "CWireAuth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WireAuthTest, ASealedPasswordOpensOnlyWithItsSecretNonceAndUser)
{
    const std::vector<uint8_t> nonce = CWireAuth::MakeNonce();
    const std::string password(70, 'p'); // longer than one block of the key stream
    const std::vector<uint8_t> sealed = CWireAuth::SealResetPassword("731904", nonce, "admin", password);
    ASSERT_EQ(sealed.size(), password.size() + 32);
    EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("pppp"), std::string::npos);

    std::string opened;
    EXPECT_TRUE(CWireAuth::OpenResetPassword("731904", nonce, "admin", sealed, opened));
    EXPECT_EQ(opened, password);

    std::vector<uint8_t> changed = sealed;
    changed[3] ^= 1;
    std::vector<uint8_t> otherNonce = nonce;
    otherNonce[0] ^= 1;
    EXPECT_FALSE(CWireAuth::OpenResetPassword("731905", nonce, "admin", sealed, opened));
    EXPECT_FALSE(CWireAuth::OpenResetPassword("731904", otherNonce, "admin", sealed, opened));
    EXPECT_FALSE(CWireAuth::OpenResetPassword("731904", nonce, "root", sealed, opened));
    EXPECT_FALSE(CWireAuth::OpenResetPassword("731904", nonce, "admin", changed, opened));
    EXPECT_FALSE(CWireAuth::OpenResetPassword("731904", nonce, "admin", std::vector<uint8_t>(31), opened));
    EXPECT_TRUE(opened.empty());

    // An empty password seals to a tag alone and opens empty.
    const std::vector<uint8_t> empty = CWireAuth::SealResetPassword("731904", nonce, "admin", "");
    EXPECT_EQ(empty.size(), 32u);
    EXPECT_TRUE(CWireAuth::OpenResetPassword("731904", nonce, "admin", empty, opened));
    EXPECT_TRUE(opened.empty());
}
