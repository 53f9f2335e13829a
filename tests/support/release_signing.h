#pragma once

// A publisher's Ed25519 key pair made fresh for a test, signing releases the way the publisher
// does: over the eight digits of the build number followed by the executable's bytes.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sodium.h>

namespace lorvane::test {

class PublisherKey {
public:
    PublisherKey()
    {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        crypto_sign_keypair(m_public.data(), m_secret.data());
    }

    std::string sign(std::string_view message) const
    {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), m_secret.data());
        return signature;
    }

    std::string signRelease(std::string_view buildNumber, std::string_view executable) const
    {
        return sign(std::string(buildNumber) + std::string(executable));
    }

    // The public key as the settings file holds it.
    std::string hex() const
    {
        std::string text(2 * m_public.size() + 1, '\0');
        sodium_bin2hex(text.data(), text.size(), m_public.data(), m_public.size());
        text.pop_back();
        return text;
    }

    const std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>& publicKey() const { return m_public; }

private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret{};
};

} // namespace lorvane::test
