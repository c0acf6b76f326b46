#pragma once
// Reader of an H.264 sequence parameter set, as far as the picture size: the
// fields named as in ITU-T H.264 7.3.2.1.1. The reader takes the bytes as
// they stand (emulation-prevention bytes are read as data) and never reads
// past them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace media {

class SequenceParameterSet {
public:
    // Parses the bytes of a sequence parameter set (from the byte after its
    // NAL header). False when they end before the last field or hold a code
    // too long for its field; the fields are then unreliable.
    bool Parse(const std::uint8_t* data, std::size_t length);

    // The picture size in macroblock units times 16 (cropping and field
    // coding not applied), after a successful Parse; 32-bit arithmetic.
    int width() const { return timesSixteen(pic_width_in_mbs_minus1); }
    int height() const { return timesSixteen(pic_height_in_map_units_minus1); }

    int profile_idc = 0;
    int constraint_set0_flag = 0;
    int constraint_set1_flag = 0;
    int constraint_set2_flag = 0;
    int constraint_set3_flag = 0;
    int constraint_set4_flag = 0;
    int constraint_set5_flag = 0;
    int reserved_zero_2bits = 0;
    int level_idc = 0;
    int seq_parameter_set_id = 0;
    int chroma_format_idc = 0;
    int separate_colour_plane_flag = 0;
    int bit_depth_luma_minus8 = 0;
    int bit_depth_chroma_minus8 = 0;
    int qpprime_y_zero_transform_bypass_flag = 0;
    int seq_scaling_matrix_present_flag = 0;
    int seq_scaling_list_present_flag = 0;
    int log2_max_frame_num_minus4 = 0;
    int pic_order_cnt_type = 0;
    int log2_max_pic_order_cnt_lsb_minus4 = 0;
    int delta_pic_order_always_zero_flag = 0;
    int offset_for_non_ref_pic = 0;
    int offset_for_top_to_bottom_field = 0;
    int num_ref_frames_in_pic_order_cnt_cycle = 0;
    int max_num_ref_frames = 0;
    int gaps_in_frame_num_value_allowed_flag = 0;
    int pic_width_in_mbs_minus1 = 0;
    int pic_height_in_map_units_minus1 = 0;
    int frame_mbs_only_flag = 0;
    int mb_adaptive_frame_field_flag = 0;
    int direct_8x8_inference_flag = 0;
    int frame_cropping_flag = 0;
    int frame_crop_left_offset = 0;
    int frame_crop_right_offset = 0;
    int frame_crop_top_offset = 0;
    int frame_crop_bottom_offset = 0;
    int vui_parameters_present_flag = 0;

private:
    // Each read fails (empty) past the end of the payload or, for the
    // Exp-Golomb codes, on 32 or more leading zero bits.
    std::optional<std::uint32_t> ReadBits(int count);
    std::optional<std::uint32_t> ReadBit() { return ReadBits(1); }
    std::optional<std::uint32_t> ReadExponentialGolombCode();
    std::optional<std::int32_t> ReadSE();
    bool ParseFields();

    static int timesSixteen(int minusOne) {
        return static_cast<int>((static_cast<std::uint32_t>(minusOne) + 1u) * 16u);
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t bitPosition_ = 0;
};

}  // namespace media
