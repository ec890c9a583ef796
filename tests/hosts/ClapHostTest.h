#pragma once

#include "ClapTestHost.h"

#include <gtest/gtest.h>

// One plug-in made by a host that offers its main loop.
class ClapHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (host.getFactory(), nullptr) << ZVX_CLAP_PLUGIN;
        ASSERT_TRUE (host.createPlugin());
        params = host.getExtension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        ASSERT_NE (params, nullptr);
    }

    double valueOf (clap_id id) const
    {
        double value = -1.0;
        EXPECT_TRUE (params->get_value (host.getPlugin(), id, &value));
        return value;
    }

    // Values pass through the parameters' single precision.
    static constexpr double precision = 1.0e-3;

    ClapTestHost host { ZVX_CLAP_PLUGIN, true };
    const clap_plugin_params_t* params = nullptr;
};
