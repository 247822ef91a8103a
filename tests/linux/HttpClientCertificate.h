#pragma once

namespace ondrel::platform {

// A certificate for localhost that nobody vouches for, with its key: for tests, and good for nothing else.
inline constexpr const char* selfSignedCertificate = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgawLeneNknfgWtZTY
ewknmdwF4xTq9Xw+SjEA6a5qMAqhRANCAAQ3YBz5WqJFgGSRyO+P7DZeXoWhUweU
iLWmqY3O+RqLSmXzSYp2raSj100E/3JvfGaqv7HLdpW0QoFmdpoNpYG4
-----END PRIVATE KEY-----
-----BEGIN CERTIFICATE-----
MIIBlDCCATugAwIBAgIUemCNgX+MpFU36FKGi5GKN9w5SyEwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTEyMTExNTgyOFoYDzIxMjYxMDI4
MTE1ODI4WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQ3YBz5WqJFgGSRyO+P7DZeXoWhUweUiLWmqY3O+RqLSmXzSYp2raSj
100E/3JvfGaqv7HLdpW0QoFmdpoNpYG4o2kwZzAdBgNVHQ4EFgQU9b0MDEtWYUig
rB1M8nGWEi9L2d8wHwYDVR0jBBgwFoAU9b0MDEtWYUigrB1M8nGWEi9L2d8wDwYD
VR0TAQH/BAUwAwEB/zAUBgNVHREEDTALgglsb2NhbGhvc3QwCgYIKoZIzj0EAwID
RwAwRAIgPx3Fe3NfbEBeWKwOcn3rDctBzloWZoloXp3G8xKi8dICIFVMfuoW4t83
PnHFryK4j+Ttxu3f+tuhEfoPi5pjWjlD
-----END CERTIFICATE-----
)";

} // namespace ondrel::platform
