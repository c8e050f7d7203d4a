#include "platform/linux/os_linux.h"

#include "core/variant/variant.h"

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

// Driver facts of the video adapter, from the Vulkan loader when the system has one.

// The packed driver version in the loader's own major.minor.patch form.
static String _packed_version(uint32_t p_version) {
	return String::num_int64(VK_API_VERSION_MAJOR(p_version)) + "." + String::num_int64(VK_API_VERSION_MINOR(p_version)) + "." + String::num_int64(VK_API_VERSION_PATCH(p_version));
}

Vector<String> OS_Linux::driver_info_for_adapter(const String &p_adapter_name) const {
	Vector<String> info;
	if (p_adapter_name.is_empty()) {
		return info;
	}
	void *loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
	if (!loader) {
		return info;
	}
	PFN_vkGetInstanceProcAddr get_proc = (PFN_vkGetInstanceProcAddr)dlsym(loader, "vkGetInstanceProcAddr");
	PFN_vkCreateInstance create_instance = get_proc ? (PFN_vkCreateInstance)get_proc(nullptr, "vkCreateInstance") : nullptr;
	VkInstance instance = VK_NULL_HANDLE;
	if (create_instance) {
		VkApplicationInfo app = {};
		app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
		app.apiVersion = VK_API_VERSION_1_1;
		VkInstanceCreateInfo create_info = {};
		create_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
		create_info.pApplicationInfo = &app;
		if (create_instance(&create_info, nullptr, &instance) != VK_SUCCESS) {
			instance = VK_NULL_HANDLE;
		}
	}
	if (instance == VK_NULL_HANDLE) {
		dlclose(loader);
		return info;
	}

	PFN_vkDestroyInstance destroy_instance = (PFN_vkDestroyInstance)get_proc(instance, "vkDestroyInstance");
	PFN_vkEnumeratePhysicalDevices enumerate = (PFN_vkEnumeratePhysicalDevices)get_proc(instance, "vkEnumeratePhysicalDevices");
	PFN_vkGetPhysicalDeviceProperties get_properties = (PFN_vkGetPhysicalDeviceProperties)get_proc(instance, "vkGetPhysicalDeviceProperties");
	PFN_vkGetPhysicalDeviceProperties2 get_properties2 = (PFN_vkGetPhysicalDeviceProperties2)get_proc(instance, "vkGetPhysicalDeviceProperties2");

	uint32_t count = 0;
	if (enumerate && get_properties && enumerate(instance, &count, nullptr) == VK_SUCCESS && count > 0) {
		Vector<VkPhysicalDevice> devices;
		devices.resize(count);
		if (enumerate(instance, &count, devices.ptrw()) >= VK_SUCCESS) {
			for (uint32_t i = 0; i < count && info.is_empty(); i++) {
				VkPhysicalDeviceProperties properties;
				get_properties(devices[i], &properties);
				if (String::utf8(properties.deviceName).strip_edges() != p_adapter_name.strip_edges()) {
					continue;
				}
				// The driver's own name and version text exist from Vulkan 1.2 on; older
				// drivers give only the packed version number.
				if (get_properties2 && properties.apiVersion >= VK_API_VERSION_1_2) {
					VkPhysicalDeviceDriverProperties driver = {};
					driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
					VkPhysicalDeviceProperties2 properties2 = {};
					properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
					properties2.pNext = &driver;
					get_properties2(devices[i], &properties2);
					const String vendor = String::utf8(driver.driverName).strip_edges();
					const String version = String::utf8(driver.driverInfo).strip_edges();
					if (!version.is_empty()) {
						info.push_back(vendor.is_empty() ? String(properties.deviceName) : vendor);
						info.push_back(version);
						break;
					}
				}
				info.push_back(String::utf8(properties.deviceName));
				info.push_back(_packed_version(properties.driverVersion));
			}
		}
	}
	destroy_instance(instance, nullptr);
	dlclose(loader);
	return info;
}

Vector<String> OS_Linux::get_video_adapter_driver_info() const {
	// The adapter's name comes from the rendering server, which this build does not have
	// yet; until it does there is no adapter to describe.
	return Vector<String>();
}

// The user's choice of GPU on Linux is the DRI_PRIME variable: 0 picks the integrated,
// power-saving GPU, another value an offload GPU.
bool OS_Linux::prefers_integrated_gpu() const {
	const char *prime = getenv("DRI_PRIME");
	return prime && strcmp(prime, "0") == 0;
}
