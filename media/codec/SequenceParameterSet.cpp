/*
 * Decodes the fields of an H.264 sequence parameter set from a bit string. Parse copies the bytes
 * and rewinds, and ParseFields then reads the fields in stream order through ReadBits and the two
 * Exp-Golomb readers, which share bitPosition_. The first failed read makes the whole parse return
 * false.
 */
#include "media/codec/SequenceParameterSet.h"

namespace media {

// The first byte must be profile_idc, so the caller passes data from behind the NAL header. Null
// data becomes an empty buffer, on which the first read fails.
bool SequenceParameterSet::Parse(const std::uint8_t* data, std::size_t length) {
    bytes_ = data ? std::vector<std::uint8_t>(data, data + length) : std::vector<std::uint8_t>{};
    bitPosition_ = 0;
    return ParseFields();
}

// Reads the highest bit first: position 10 is bit 5 of byte 1. When too few bits remain it fails
// without moving the position. A count of 0 gives 0, which the code for zero relies on.
std::optional<std::uint32_t> SequenceParameterSet::ReadBits(int count) {
    if (count < 0 || count > 32 || bitPosition_ + static_cast<std::size_t>(count) > bytes_.size() * 8) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++bitPosition_) {
        int bit = (bytes_[bitPosition_ / 8] >> (7 - bitPosition_ % 8)) & 1;
        value = (value << 1) | static_cast<std::uint64_t>(bit);
    }
    return static_cast<std::uint32_t>(value);
}

// Counts zeros up to the first 1, then reads as many bits again. The bits 00101 give two zeros and
// a rest of 1, so 4 - 1 + 1 = 4. At most 31 zeros are accepted, which keeps the result within 32
// bits.
std::optional<std::uint32_t> SequenceParameterSet::ReadExponentialGolombCode() {
    int zeros = 0;
    for (;;) {
        auto bit = ReadBit();
        if (!bit) return std::nullopt;
        if (*bit) break;
        if (++zeros >= 32) return std::nullopt;
    }
    auto rest = ReadBits(zeros);
    if (!rest) return std::nullopt;
    return static_cast<std::uint32_t>((std::uint64_t{1} << zeros) - 1 + *rest);
}

// Maps codes 1, 2, 3, 4 to 1, -1, 2, -2. The 64-bit k keeps k + 1 from overflowing.
std::optional<std::int32_t> SequenceParameterSet::ReadSE() {
    auto code = ReadExponentialGolombCode();
    if (!code) return std::nullopt;
    std::int64_t k = *code;
    return static_cast<std::int32_t>(k % 2 ? (k + 1) / 2 : -(k / 2));
}

bool SequenceParameterSet::ParseFields() {
    // Once ok is false it stays false: later reads touch no data and set their fields to 0, so the
    // sequence below needs no check after each step.
    bool ok = true;
    auto bits = [&](int& field, int count) {
        auto value = ok ? ReadBits(count) : std::nullopt;
        ok = value.has_value();
        field = ok ? static_cast<int>(*value) : 0;
    };
    auto ue = [&](int& field) {
        auto value = ok ? ReadExponentialGolombCode() : std::nullopt;
        // Values beyond int are invalid for every field read here.
        ok = value.has_value() && *value <= 0x7fffffffu;
        field = ok ? static_cast<int>(*value) : 0;
    };
    auto se = [&](int& field) {
        auto value = ok ? ReadSE() : std::nullopt;
        ok = value.has_value();
        field = ok ? *value : 0;
    };

    // Fields carry no tags, so their order and widths are fixed; a wrong width would shift all
    // that follow.
    bits(profile_idc, 8);
    bits(constraint_set0_flag, 1);
    bits(constraint_set1_flag, 1);
    bits(constraint_set2_flag, 1);
    bits(constraint_set3_flag, 1);
    bits(constraint_set4_flag, 1);
    bits(constraint_set5_flag, 1);
    bits(reserved_zero_2bits, 2);
    bits(level_idc, 8);
    ue(seq_parameter_set_id);
    if (profile_idc == 100 || profile_idc == 110 || profile_idc == 122 || profile_idc == 144) {
        ue(chroma_format_idc);
        if (chroma_format_idc == 3) bits(separate_colour_plane_flag, 1);
        ue(bit_depth_luma_minus8);
        ue(bit_depth_chroma_minus8);
        bits(qpprime_y_zero_transform_bypass_flag, 1);
        bits(seq_scaling_matrix_present_flag, 1);
        if (seq_scaling_matrix_present_flag) {
            for (int i = 0; i < 8 && ok; ++i) bits(seq_scaling_list_present_flag, 1);
        }
    }
    ue(log2_max_frame_num_minus4);
    ue(pic_order_cnt_type);
    if (pic_order_cnt_type == 0) {
        ue(log2_max_pic_order_cnt_lsb_minus4);
    } else if (pic_order_cnt_type == 1) {
        bits(delta_pic_order_always_zero_flag, 1);
        se(offset_for_non_ref_pic);
        se(offset_for_top_to_bottom_field);
        ue(num_ref_frames_in_pic_order_cnt_cycle);
        int offset = 0;
        // The offsets are read only to move past them. A huge count ends when the data does, as
        // each read takes at least one bit.
        for (int i = 0; i < num_ref_frames_in_pic_order_cnt_cycle && ok; ++i) se(offset);
    }
    ue(max_num_ref_frames);
    bits(gaps_in_frame_num_value_allowed_flag, 1);
    ue(pic_width_in_mbs_minus1);
    ue(pic_height_in_map_units_minus1);
    bits(frame_mbs_only_flag, 1);
    if (!frame_mbs_only_flag) bits(mb_adaptive_frame_field_flag, 1);
    bits(direct_8x8_inference_flag, 1);
    bits(frame_cropping_flag, 1);
    if (frame_cropping_flag) {
        ue(frame_crop_left_offset);
        ue(frame_crop_right_offset);
        ue(frame_crop_top_offset);
        ue(frame_crop_bottom_offset);
    }
    // Parsing stops at this flag; any VUI data behind it is left unread.
    bits(vui_parameters_present_flag, 1);
    return ok;
}

}  // namespace media
