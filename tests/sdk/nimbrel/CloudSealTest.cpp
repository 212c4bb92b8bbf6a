/*
 * Seals one pair of credentials under a key made from a password, a nonce and an account, and
 * checks that they open again only with the same key, the same context string and unchanged bytes.
 */
#include "CWireAuth.h"
#include "CWireCloud.h"

#include <gtest/gtest.h>

TEST(CloudSeal, CredentialsOpenOnlyUnderTheirKeyAndContext)
{
    const std::vector<uint8_t> nonce = CWireAuth::MakeNonce();
    const std::vector<uint8_t> key = CWireCloud::SealKey("wonder", nonce, "alice");
    const std::vector<uint8_t> sealed = CWireCloud::SealCredentials(key, "add:SN1", "admin", "g4te");
    const std::string plain(sealed.begin(), sealed.end());
    EXPECT_EQ(plain.find("g4te"), std::string::npos);

    std::string user, password;
    ASSERT_TRUE(CWireCloud::OpenCredentials(key, "add:SN1", sealed, user, password));
    EXPECT_EQ(user, "admin");
    EXPECT_EQ(password, "g4te");

    // Each refusal below spoils one thing alone, so a passing check shows that this one thing
    // matters: the context, the key's nonce, then a single flipped bit.
    std::vector<uint8_t> changed = sealed;
    changed[2] ^= 1;
    const std::vector<uint8_t> otherKey = CWireCloud::SealKey("wonder", CWireAuth::MakeNonce(), "alice");
    EXPECT_FALSE(CWireCloud::OpenCredentials(key, "add:SN2", sealed, user, password));
    EXPECT_FALSE(CWireCloud::OpenCredentials(otherKey, "add:SN1", sealed, user, password));
    EXPECT_FALSE(CWireCloud::OpenCredentials(key, "add:SN1", changed, user, password));
    EXPECT_FALSE(CWireCloud::OpenCredentials(key, "add:SN1", std::vector<uint8_t>(10), user, password));
    // A proof is bound to its nonce and account.
    EXPECT_NE(CWireCloud::LoginProof("wonder", nonce, "alice"), CWireCloud::LoginProof("wonder", nonce, "bob"));
    // Equal inputs still give different proofs in the two classes, so neither proof can serve as
    // the other.
    EXPECT_NE(CWireCloud::LoginProof("wonder", nonce, "alice"), CWireAuth::LoginProof("wonder", nonce, "alice"));
}
