// Line ends: the heads (nothing, arrow, ball) drawn at the ends of lines,
// arcs and curves, and their "line_end" record.
#ifndef VELM_OBJECTS_LINE_END_H
#define VELM_OBJECTS_LINE_END_H

class PRT_PARAM;
class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

// A plain end: draws nothing.  Every end keeps the type it was made for.
class LINE_END_OBJECT {
  public:
    LINE_END_OBJECT() = default;
    virtual ~LINE_END_OBJECT() = default;
    LINE_END_OBJECT(const LINE_END_OBJECT &) = delete;
    LINE_END_OBJECT &operator=(const LINE_END_OBJECT &) = delete;

    // The head at (x2, y2) of the line from (x1, y1).
    virtual void draw_object(int x1, int y1, int x2, int y2, int colour);
    virtual void erase_object(int x1, int y1, int x2, int y2);
    // The head at (x, y) of an outline arriving in direction (dx, dy).
    virtual void draw_object_slope(int x, int y, int dx, int dy, int colour);
    virtual void erase_object_slope(int x, int y, int dx, int dy);
    virtual void pdraw_object(PRT_PARAM *p, int x1, int y1, int x2, int y2, int colour);
    virtual void pdraw_object_slope(PRT_PARAM *p, int x, int y, int dx, int dy, int colour);
    virtual LINE_END_OBJECT *clone_object();
    // The head's size: an arrow's length and half width, a ball's radius
    // and 0; nothing for a plain end.
    virtual void head_size(int &a, int &b) const { a = b = 0; }

    // The end of a type: -1 none, 2 and 3 arrows, 4 and 5 balls, any other
    // a plain end keeping that type.
    static LINE_END_OBJECT *create(int type);
    // The end equal to e (same class, type and size) that line-end pairs
    // share, made from a copy of e the first time.  Ends never change once
    // made, so one object serves every pair; shared ends live as long as
    // the program and are never deleted.
    static LINE_END_OBJECT *shared(LINE_END_OBJECT *e);
    // The shared end of a type (null for -1, as create).
    static LINE_END_OBJECT *shared(int type);
    int get_line_end_type() const { return type; }
    // The type of an end that may be none: -1 for none.
    static int get_line_end_type(const LINE_END_OBJECT *e);
    void save(WRITE_OBJECT_LIST *w);
    // The post-loader of "line_end": the shared end of the type read.
    static void *load(READ_OBJECT_LIST *r);

  protected:
    friend class LINE_END_OBJECT_ARROW;
    friend class LINE_END_OBJECT_BALL;
    int type = 0;
};

class LINE_END_OBJECT_ARROW : public LINE_END_OBJECT {
  public:
    LINE_END_OBJECT_ARROW(int length, int half_width);
    void draw_object(int x1, int y1, int x2, int y2, int colour) override;
    void erase_object(int x1, int y1, int x2, int y2) override;
    void draw_object_slope(int x, int y, int dx, int dy, int colour) override;
    void erase_object_slope(int x, int y, int dx, int dy) override;
    void pdraw_object(PRT_PARAM *p, int x1, int y1, int x2, int y2, int colour) override;
    void pdraw_object_slope(PRT_PARAM *p, int x, int y, int dx, int dy, int colour) override;
    LINE_END_OBJECT *clone_object() override;
    void head_size(int &a, int &b) const override { a = length, b = half_width; }
    int get_length() const { return length; }
    int get_half_width() const { return half_width; }

  private:
    int length;
    int half_width;
};

class LINE_END_OBJECT_BALL : public LINE_END_OBJECT {
  public:
    explicit LINE_END_OBJECT_BALL(int radius);
    void draw_object(int x1, int y1, int x2, int y2, int colour) override;
    void erase_object(int x1, int y1, int x2, int y2) override;
    void draw_object_slope(int x, int y, int dx, int dy, int colour) override;
    void erase_object_slope(int x, int y, int dx, int dy) override;
    void pdraw_object(PRT_PARAM *p, int x1, int y1, int x2, int y2, int colour) override;
    void pdraw_object_slope(PRT_PARAM *p, int x, int y, int dx, int dy, int colour) override;
    LINE_END_OBJECT *clone_object() override;
    void head_size(int &a, int &b) const override { a = radius, b = 0; }
    int get_radius() const { return radius; }

  private:
    int radius;
};

// A float coordinate as a pixel: value + 0.5 with the fraction dropped
// toward zero, held to the int range (NaN gives 0).
int float_to_pixel(double v);

#endif
