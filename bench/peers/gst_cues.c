/* SPDX-License-Identifier: MIT */
/* A lister of cue points through GStreamer's wavparse, a peer that
 * bench/peers/run measures beside markpeek: gst_cues FILE
 * Plays the file through "filesrc ! wavparse ! fakesink" to its end and
 * prints "id: position" for each entry of the last table of contents
 * wavparse gave, in its order: wavparse names each entry by the cue
 * point's id in hexadecimal and gives its start as a time, which is turned
 * back into frames at the stream's rate. GStreamer reports a stream it
 * cannot play as an error message on the pipeline's bus: the lister then
 * fails, its text in one line on stderr and status 1, with nothing listed;
 * a warning on the bus is no failure. */
#include <gst/gst.h>

#include <stdio.h>
#include <stdlib.h>

/* Prints the entries of list that hold no entries of their own. */
static void print_entries(GList *list, guint64 rate)
{
    for (GList *l = list; l != NULL; l = l->next) {
        GstTocEntry *entry = l->data;
        GList *inner = gst_toc_entry_get_sub_entries(entry);
        if (inner != NULL) {
            print_entries(inner, rate);
            continue;
        }
        gint64 start = 0;
        gint64 stop = 0;
        if (!gst_toc_entry_get_start_stop_times(entry, &start, &stop) || start < 0)
            continue;
        const gchar *uid = gst_toc_entry_get_uid(entry);
        char *end = NULL;
        unsigned long id = strtoul(uid, &end, 16);
        guint64 position = gst_util_uint64_scale_round((guint64)start, rate, GST_SECOND);
        if (*uid == '\0' || *end != '\0')
            printf("%s: %llu\n", uid, (unsigned long long)position);
        else
            printf("%lu: %llu\n", id, (unsigned long long)position);
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: gst_cues FILE\n");
        return 1;
    }
    gst_init(NULL, NULL);
    GError *error = NULL;
    GstElement *pipeline =
        gst_parse_launch("filesrc name=src ! wavparse ! fakesink name=sink sync=false", &error);
    if (pipeline == NULL) {
        fprintf(stderr, "gst_cues: %s\n", error->message);
        return 1;
    }
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    g_object_set(src, "location", argv[1], NULL);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    GstPad *sink_pad = gst_element_get_static_pad(sink, "sink");

    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstToc *toc = NULL;
    guint64 rate = 0;
    int status = 1;
    for (;;) {
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, GST_CLOCK_TIME_NONE, GST_MESSAGE_TOC | GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_TOC) {
            if (toc != NULL)
                gst_toc_unref(toc);
            gst_message_parse_toc(message, &toc, NULL);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            /* The stream's rate, from the caps wavparse settled on. */
            GstCaps *caps = gst_pad_get_current_caps(sink_pad);
            gint r = 0;
            if (caps != NULL && gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &r))
                rate = (guint64)r;
            if (caps != NULL)
                gst_caps_unref(caps);
            status = 0;
            gst_message_unref(message);
            break;
        } else {
            GError *failure = NULL;
            gst_message_parse_error(message, &failure, NULL);
            fprintf(stderr, "gst_cues: %s\n", failure->message);
            g_error_free(failure);
            gst_message_unref(message);
            break;
        }
        gst_message_unref(message);
    }
    if (status == 0 && toc != NULL) {
        if (rate == 0) {
            fprintf(stderr, "gst_cues: no rate for the table of contents\n");
            status = 1;
        } else {
            print_entries(gst_toc_get_entries(toc), rate);
        }
    }
    if (toc != NULL)
        gst_toc_unref(toc);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(sink_pad);
    gst_object_unref(sink);
    gst_object_unref(src);
    gst_object_unref(pipeline);
    return fflush(stdout) == 0 ? status : 1;
}
