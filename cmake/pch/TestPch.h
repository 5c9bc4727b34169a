// The tests' precompiled header: the product one and GoogleTest.
#pragma once

#include "cmake/pch/ProductPch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
